// The bed of the flat-interface tests: the shared library over the emulator's cameras.
#include "FlatApiBed.hpp"

#include <sstream>

#include <glog/logging.h>

#include "kxtest/Eventually.hpp"
#include "kxtest/TestDirectory.hpp"

namespace kxtest {

// Writes a pointer the way a stream does, which is the form the tests expect for handles in the
// library's argument text.
std::string addressText(const void* pointer) {
    std::ostringstream out;
    out << pointer;
    return out.str();
}

// GoogleTest uses this operator to print a family by its name in test output instead of dumping
// its bytes.
std::ostream& operator<<(std::ostream& out, const EmulatedFamily& family) { return out << family.name; }

// Deletes the frames still held. Those handed out by takeLatest have left the vector and belong to
// the caller.
FrameInbox::~FrameInbox() {
    for (kx_frame* frame : frames_) {
        kx_delete_frame(frame, nullptr);
    }
}

// The callback given to the library. It receives the inbox as user data, owns the frame from here
// on, and runs on whichever thread delivers it.
void FrameInbox::take(kx_frame* frame, void* inbox) {
    auto* self = static_cast<FrameInbox*>(inbox);
    kx_error* error = nullptr;
    const kx_frame_type type = kx_frame_get_type(frame, &error);
    // Asking a frame set or a points frame for its width leaves an error, which would trip the
    // check below, so other types get 0 for both sizes.
    const bool video = type == KX_FRAME_IR || type == KX_FRAME_COLOR || type == KX_FRAME_DEPTH;
    const FrameFacts facts{type,
                           kx_frame_format(frame, &error),
                           video ? kx_frame_width(frame, &error) : 0,
                           video ? kx_frame_height(frame, &error) : 0,
                           kx_frame_data_size(frame, &error),
                           inbox,
                           std::this_thread::get_id()};
    EXPECT_EQ(error, nullptr) << kx_error_message(error);
    kx_delete_error(error);
    // When onFrame returns true it has taken over the frame, and the inbox neither keeps nor
    // deletes it. It is called before the lock is taken, so it may itself use size() or facts().
    const bool consumed = self->onFrame && self->onFrame(frame);
    kx_frame* dropped = nullptr;
    {
        std::lock_guard lock(self->mutex_);
        // Facts are stored for consumed frames too, so size() counts deliveries and not the frames
        // held.
        self->facts_.push_back(facts);
        if (!consumed) {
            self->frames_.push_back(frame);
            // Drops the oldest frame once the limit is passed: with kept_ at 2 and A and B held,
            // the arrival of C drops A.
            if (self->frames_.size() > self->kept_) {
                dropped = self->frames_.front();
                self->frames_.erase(self->frames_.begin());
            }
        }
    }
    // Deleted after the lock is released, so that readers of the inbox do not wait for it.
    kx_delete_frame(dropped, nullptr);
}

// Holds no lock of its own between polls; size() takes it briefly each time, which lets take() get
// in. Gives up after five seconds and returns false.
bool FrameInbox::waitFor(size_t count) const {
    return eventually([&] { return size() >= count; }, std::chrono::milliseconds(5000));
}

size_t FrameInbox::size() const {
    std::lock_guard lock(mutex_);
    return facts_.size();
}

// Returns a copy made under the lock, so the caller can walk through it while more frames arrive.
std::vector<FrameFacts> FrameInbox::facts() const {
    std::lock_guard lock(mutex_);
    return facts_;
}

// Hands the newest held frame to the caller, who must delete it, or gives null when none is held.
// Its facts stay, so size() does not go down.
kx_frame* FrameInbox::takeLatest() {
    std::lock_guard lock(mutex_);
    if (frames_.empty()) {
        return nullptr;
    }
    kx_frame* latest = frames_.back();
    frames_.pop_back();
    return latest;
}

// Works on its own copy of the description and replaces the media types of each video function. A
// depth function, for example, ends up with Y16 at 64x40 and 32x20, plus MJPG at 32x20.
kxemu::CameraDescription withSmallFrames(kxemu::CameraDescription camera) {
    const auto small = [](const char* code, uint32_t width, uint32_t height) {
        return kxemu::MediaType{.fourcc = kxemu::fourccCode(code), .width = width, .height = height};
    };
    for (kxemu::UsbDeviceDescription& device : camera.devices) {
        for (kxemu::UvcFunction& function : device.uvc) {
            const char* code = function.role == kxemu::UvcRole::Color ? "YUY2" : "Y16";
            function.mediaTypes = {small(code, 64, 40), small(code, 32, 20)};
            if (function.role == kxemu::UvcRole::Depth) {
                function.mediaTypes.push_back(small("MJPG", 32, 20));
            }
        }
    }
    return camera;
}

void FlatApiBed::SetUp() {
    // Log files of every severity stay in the test's own directory.
    FLAGS_log_dir = workingDirectory().string();
    emulator_ = std::make_unique<kxemu::Emulator>();
    // The skip ends this function only, so a derived SetUp has to ask IsSkipped() before it uses
    // the emulator.
    if (!emulator_->usbActive()) {
        GTEST_SKIP() << "needs the umockdev preload (LD_PRELOAD=libumockdev-preload.so.0)";
    }
}

void FlatApiBed::TearDown() { emulator_.reset(); }

ContextHandle FlatApiBed::createContext() {
    ErrorSlot error;
    ContextHandle context(kx_create_context(error.out()));
    EXPECT_FALSE(error.failed()) << error.message();
    return context;
}

DeviceListHandle FlatApiBed::queryDevices(kx_context* context) {
    ErrorSlot error;
    DeviceListHandle list(kx_query_device_list(context, error.out()));
    EXPECT_FALSE(error.failed()) << error.message();
    return list;
}

// Opens the first entry with the given product id. If there is none, or it cannot be opened, the
// test is marked as failed and the result is null, so callers check before they go on.
DeviceHandle FlatApiBed::openDevice(kx_device_list* list, int pid) {
    ErrorSlot error;
    const uint32_t count = kx_device_list_device_count(list, error.out());
    for (uint32_t i = 0; i < count; ++i) {
        if (kx_device_list_get_device_pid(list, i, error.out()) == pid) {
            DeviceHandle device(kx_get_device(list, i, error.out()));
            EXPECT_NE(device, nullptr) << error.message();
            return device;
        }
    }
    ADD_FAILURE() << "no camera with product id " << pid;
    return nullptr;
}

// Keeps the context, the list and the device together in one object. The device may be null; the
// other two are filled in either way.
OpenedCamera FlatApiBed::openCamera(int pid) {
    OpenedCamera camera;
    camera.context = createContext();
    camera.list = queryDevices(camera.context.get());
    camera.device = openDevice(camera.list.get(), pid);
    return camera;
}

PipelineHandle FlatApiBed::pipelineOver(kx_device* device) {
    ErrorSlot error;
    PipelineHandle pipeline(kx_create_pipeline_with_device(device, error.out()));
    EXPECT_NE(pipeline, nullptr) << error.message();
    return pipeline;
}

SensorHandle FlatApiBed::sensorOf(kx_device* device, kx_sensor_type type) {
    ErrorSlot error;
    SensorHandle sensor(kx_device_get_sensor(device, type, error.out()));
    EXPECT_NE(sensor, nullptr) << "no sensor of type " << type << error.message();
    return sensor;
}

// The library returns an array and writes its length to count; ProfileList takes both together.
ProfileList FlatApiBed::profilesOf(kx_sensor* sensor) {
    ErrorSlot error;
    uint32_t count = 0;
    kx_stream_profile** profiles = kx_sensor_get_stream_profiles(sensor, &count, error.out());
    EXPECT_FALSE(error.failed()) << error.message();
    return ProfileList(profiles, count);
}

ProfileList FlatApiBed::profilesOf(kx_pipeline* pipeline, kx_sensor_type type) {
    ErrorSlot error;
    uint32_t count = 0;
    kx_stream_profile** profiles = kx_pipeline_get_stream_profiles(pipeline, type, &count, error.out());
    EXPECT_FALSE(error.failed()) << error.message();
    return ProfileList(profiles, count);
}

// Height is not compared, so the first entry with this format and width wins. The result is an
// entry of the given list, not a new handle.
kx_stream_profile* FlatApiBed::findProfile(const ProfileList& profiles, kx_format format, uint32_t width) {
    for (uint32_t i = 0; i < profiles.size(); ++i) {
        if (kx_stream_profile_format(profiles[i], nullptr) == format &&
            kx_stream_profile_width(profiles[i], nullptr) == width) {
            return profiles[i];
        }
    }
    ADD_FAILURE() << "no profile of format " << format << " and width " << width;
    return nullptr;
}

void OpenedQuilo2Bed::SetUp() {
    FlatApiBed::SetUp();
    if (IsSkipped()) {
        return;
    }
    kxemu::CameraDescription camera = withSmallFrames(kxemu::quilo2Camera({1, {2}}, "QII0001"));
    // The hook for derived fixtures: changes have to be made before attach, which passes the
    // description to the emulator.
    describe(camera);
    attached_ = &attach(camera);
    camera_ = openCamera(0x0660);
    // A failure here leaves pipeline_ empty, which is why derived fixtures check HasFatalFailure()
    // before they use it.
    ASSERT_NE(camera_->device, nullptr);
    pipeline_ = pipelineOver(device());
    ASSERT_NE(pipeline_, nullptr);
}

void OpenedQuilo2Bed::TearDown() {
    // Taken down in the reverse order of SetUp: the pipeline, then the camera it runs on, then the
    // emulator. As fixture members they would otherwise outlive the emulator, which the base's
    // TearDown destroys.
    pipeline_.reset();
    camera_.reset();
    FlatApiBed::TearDown();
}

}  // namespace kxtest
