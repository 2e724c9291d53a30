// The class interface as a C++11 application uses it, over a Quilo and a Quilo2 camera: it lists
// the cameras, opens each and reads its infos and properties, streams a pipeline, and catches the
// errors that the library throws (kx::Error, standard exceptions and the library's own).
#include "ClassChecks.hpp"

#include "Expect.hpp"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include <kavrix/KavrixSDK.hpp>

namespace {

void checkVersion() {
    expect(kx::Version::major() == 1 && kx::Version::minor() == 1 && kx::Version::patch() == 4,
           "kx::Version gives another version than 1.1.4");
    expect(kx::Version::version() == 10104, "kx::Version::version() is not 10104");
}

void checkDeviceInfo(kx::Device& device, int pid) {
    std::shared_ptr<kx::DeviceInfo> info = device.getDeviceInfo();
    expect(info->pid() == pid, "the device info has another product id than the list");
    expect(info->vid() == 0x3A7E, "the device info's vendor id is not 0x3A7E");
    expect(std::strlen(info->name()) > 0, "the device info has no name");
    expect(std::strcmp(info->firmwareVersion(), "1.0.0") == 0, "the firmware version is not 1.0.0");
    expect(std::strlen(info->serialNumber()) > 0, "the device info has no serial number");
    expect(std::strlen(info->uid()) > 0, "the device info has no uid");
    expect(std::strlen(info->usbType()) > 0, "the device info has no USB type");
    std::printf("  %s, serial %s, firmware %s, USB %s\n", info->name(), info->serialNumber(), info->firmwareVersion(),
                info->usbType());
}

void checkProperties(kx::Device& device, int pid) {
    expect(device.isPropertySupported(KX_DEVICE_PROPERTY_EMITTER_BOOL), "the emitter is not supported");
    expect(device.getBoolProperty(KX_DEVICE_PROPERTY_EMITTER_BOOL), "the emitter is off");
    device.setBoolProperty(KX_DEVICE_PROPERTY_EMITTER_BOOL, false);
    expect(!device.getBoolProperty(KX_DEVICE_PROPERTY_EMITTER_BOOL), "the emitter did not switch off");
    if (pid == 0x0636) {
        expect(device.getIntProperty(KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT) == 5, "the flood level is not 5");
        device.setIntProperty(KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, 8);
        expect(device.getIntProperty(KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT) == 8, "the flood level is not 8");
        const KXIntPropertyRange range = device.getIntPropertyRange(KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT);
        expect(range.cur == 8 && range.min == 0 && range.max == 10 && range.def == 3, "the flood level's range");
    }
    const uint32_t count = device.getSupportedPropertyCount();
    expect(count > 0, "no supported property");
    const KXGlobalUnifiedPropertyItem first = device.getSupportedProperty(0);
    expect(first.name != NULL && std::strncmp(first.name, "KX_", 3) == 0, "the first property has no name");
    unsigned char versions[164];
    uint32_t size = sizeof versions;
    device.getStructuredData(KX_DATA_TYPE_VERSIONS, versions, &size);
    expect(size == sizeof versions, "the version record is not 164 bytes");

    // The time-of-flight exposure is no property of these families: a library error, converted.
    try {
        device.getIntProperty(KX_DEVICE_PROPERTY_TOF_EXPOSURE_TIME_INT);
        expect(false, "getIntProperty of a property the camera lacks did not throw");
    } catch (const kx::Error& error) {
        expect(error.getExceptionType() == KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION, "kx::Error of another type");
        expect(std::strcmp(error.getFunction(), "kx::Device::getIntProperty") == 0, "kx::Error names another member");
        expect(error.getArgs() == "propertyId:47", "kx::Error records other arguments");
        expect(!error.getMessage().empty() && error.getMessage() != error.what(), "kx::Error's message");
    }
    // A standard error of the library passes unchanged.
    try {
        device.getSupportedProperty(count);
        expect(false, "getSupportedProperty past the count did not throw");
    } catch (const kx::Error&) {
        expect(false, "getSupportedProperty past the count threw kx::Error");
    } catch (const std::runtime_error& error) {
        expect(std::string(error.what()) == "index out of range!", "the range error has another text");
    }
}

// A library exception of a member that does not convert reaches the application as itself, a
// standard exception.
void checkProfiles(kx::Device& device) {
    std::shared_ptr<kx::Sensor> depth = device.getSensor(KX_SENSOR_DEPTH);
    expect(depth.get() != NULL, "no depth sensor");
    if (!depth) {
        return;
    }
    std::shared_ptr<kx::StreamProfileList> profiles = depth->getStreamProfileList();
    expect(profiles->count() > 0, "the depth sensor has no profile");
    std::shared_ptr<kx::StreamProfile> profile = profiles->getProfile(0);
    kx::VideoStreamProfile video(*profile);
    expect(video.width() > 0 && video.height() > 0, "the depth profile has no size");
    kx::AccelStreamProfile accel(video);
    try {
        accel.fullScaleRange();
        expect(false, "a depth profile read as an accelerometer profile");
    } catch (const kx::Error&) {
        expect(false, "a profile accessor threw kx::Error");
    } catch (const std::exception& error) {
        expect(std::string(error.what()) == "unsupported operation, object's type is not require type",
               "the profile refusal has another text");
    }
}

void checkPipeline(const std::shared_ptr<kx::Device>& device) {
    kx::Pipeline pipeline(device);
    pipeline.start(std::shared_ptr<kx::Config>());
    std::shared_ptr<kx::FrameSet> set = pipeline.waitForFrames(10000);
    expect(set.get() != NULL, "no frame set within ten seconds");
    if (set) {
        expect(set->frameCount() == 5, "a frame set without five slots");
        std::shared_ptr<kx::Frame> frame = set;
        expect(frame->as<kx::FrameSet>() == set, "a frame set does not type as kx::FrameSet");
        try {
            frame->as<kx::DepthFrame>();
            expect(false, "a frame set typed as a depth frame");
        } catch (const char* text) {
            expect(std::strcmp(text, "unsupported operation, object's type is not require type") == 0,
                   "the frame refusal has another text");
        }
    }
    pipeline.stop();
}

}  // namespace

void kxConsumerClassChecks() {
    checkVersion();
    try {
        kx::Context context;
        std::shared_ptr<kx::DeviceList> list = context.queryDeviceList();
        const uint32_t count = list->deviceCount();
        expect(count == 2, "the list does not hold the two emulated cameras");
        for (uint32_t i = 0; i < count; ++i) {
            const int pid = list->pid(i);
            expect(pid == 0x0636 || pid == 0x0660, "a camera of another product id");
            expect(list->vid(i) == 0x3A7E, "a camera of another vendor id");
            std::printf("camera %u: %s (%04x), uid %s\n", i, list->name(i), static_cast<unsigned>(pid), list->uid(i));
            std::shared_ptr<kx::Device> device = list->getDevice(i);
            checkDeviceInfo(*device, pid);
            checkProperties(*device, pid);
            checkProfiles(*device);
            checkPipeline(device);
        }
        expect(!list->getDevice(count), "getDevice past the end opened a camera");
        try {
            list->name(count);
            expect(false, "a name past the end of the list");
        } catch (const std::runtime_error&) {
        }
    } catch (const kx::Error& error) {
        std::fprintf(stderr, "consumer: %s failed: %s (%s)\n", error.getFunction(), error.getMessage().c_str(),
                     error.getArgs().c_str());
        expect(false, "a class member threw kx::Error");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "consumer: unexpected exception: %s\n", error.what());
        expect(false, "a class member threw a standard exception");
    }
}
