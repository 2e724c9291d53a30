// The UVC sensors' common work: profiles, start and stop, sample delivery into pooled frames.
#include "core/sensor/UvcSensor.hpp"

#include <chrono>
#include <cstring>
#include <iostream>
#include <map>
#include <thread>
#include <utility>

#include <glog/logging.h>

#include "common/Constants.hpp"
#include "common/LittleEndian.hpp"
#include "common/Types.hpp"
#include "core/command/DeviceCommand.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthStream.hpp"
#include "core/stream/FrameReference.hpp"
#include "core/stream/IrStream.hpp"
#include "core/stream/RgbStream.hpp"
#include "core/stream/VideoFrame.hpp"

namespace libkxsensor {

namespace {

constexpr auto kPowerCyclePause = std::chrono::milliseconds(200);

// Format names of default profiles that have no four-character code of their own.
const std::map<std::string, uint32_t> formatNames = {
    {"YUYV", KX_FORMAT_YUYV}, {"YUY2", KX_FORMAT_YUY2},       {"UYVY", KX_FORMAT_UYVY}, {"NV12", KX_FORMAT_NV12},
    {"NV21", KX_FORMAT_NV21}, {"MJPG", KX_FORMAT_MJPG},       {"H264", KX_FORMAT_H264}, {"H265", KX_FORMAT_H265},
    {"Y16", KX_FORMAT_Y16},   {"Y8", KX_FORMAT_Y8},           {"Y10", KX_FORMAT_Y10},   {"Y11", KX_FORMAT_Y11},
    {"Y12", KX_FORMAT_Y12},   {"HEVC", KX_FORMAT_HEVC},       {"I420", KX_FORMAT_I420}, {"RGB888", KX_FORMAT_RGB888},
    {"BGR", KX_FORMAT_BGR},   {"UNKNOWN", KX_FORMAT_UNKNOWN},
};

int32_t controlValue(const std::vector<uint8_t>& bytes) { return static_cast<int32_t>(readU32(bytes.data())); }

// Gives the sample back to the platform exactly once, whatever happens to the sample.
class Continuation {
public:
    explicit Continuation(std::function<void()> function) : function_(std::move(function)) {}
    ~Continuation() {
        if (function_) {
            try {
                function_();
            } catch (const std::exception& error) {
                LOG(ERROR) << "sample continuation failed: " << error.what();
            }
        }
    }
    Continuation(const Continuation&) = delete;
    Continuation& operator=(const Continuation&) = delete;

private:
    std::function<void()> function_;
};

}  // namespace

UvcSensor::UvcSensor(std::shared_ptr<pal::UvcDevice> device, std::shared_ptr<DeviceCommand> command,
                     const UvcSensorKind& kind)
    : device_(std::move(device)), command_(std::move(command)), kind_(kind), supportedProperties_(kind.properties) {
    device_->setPowerState(pal::PowerState::On);
}

UvcSensor::~UvcSensor() { stopStreaming(); }

void UvcSensor::stopStreaming() noexcept {
    bool streaming = false;
    {
        std::lock_guard lock(mutex_);
        streaming = streaming_;
    }
    if (!streaming) {
        return;
    }
    try {
        stop();
    } catch (const std::exception& error) {
        LOG(ERROR) << "UvcSensor stop on destruction failed: " << error.what();
    }
}

void UvcSensor::refuseWhileStreaming() const {
    if (streaming_) {
        throw wrong_api_call_sequence_exception("Device is already streaming!");
    }
}

bool UvcSensor::init() {
    std::lock_guard lock(mutex_);
    if (initDone_) {
        return true;
    }
    LOG(INFO) << "libkxsensor::UvcSensor::init";
    profiles_.clear();
    device_->setPowerState(pal::PowerState::On);
    for (const pal::StreamProfile& native : device_->getProfiles()) {
        const std::optional<uint32_t> format = formatOfCode(native.fourcc);
        if (!format) {
            continue;
        }
        auto profile =
            std::make_shared<VideoStreamProfile>(kind_.sensorType, *format, native.width, native.height, native.fps);
        const auto preferred = std::dynamic_pointer_cast<VideoStreamProfile>(defaultProfile_);
        if (preferred && preferred->getWidth() == native.width && preferred->getHeight() == native.height &&
            preferred->getFps() == native.fps && preferred->getFormat() == *format) {
            profiles_.insert(profiles_.begin(), std::move(profile));
        } else {
            profiles_.push_back(std::move(profile));
        }
    }
    initDone_ = true;
    return true;
}

std::optional<uint32_t> UvcSensor::formatOfCode(uint32_t fourcc) const {
    const auto found = fourccToFormat.find(fourcc);
    if (found == fourccToFormat.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<uint32_t> UvcSensor::codeOfFormat(uint32_t format) const {
    // Through formatOfCode, so that a format a sensor remaps finds the code it came from.
    for (const auto& entry : fourccToFormat) {
        if (formatOfCode(entry.first) == format) {
            return entry.first;
        }
    }
    return std::nullopt;
}

void UvcSensor::setFrameCallback(FrameCallback callback, void* userData) {
    auto delivery = std::make_shared<const Delivery>(Delivery{std::move(callback), userData});
    std::lock_guard lock(deliveryMutex_);
    delivery_ = std::move(delivery);
}

std::shared_ptr<const UvcSensor::Delivery> UvcSensor::currentDelivery() {
    std::lock_guard lock(deliveryMutex_);
    return delivery_;
}

std::vector<std::shared_ptr<StreamProfile>> UvcSensor::getStreamProfileList() {
    std::lock_guard lock(mutex_);
    return profiles_;
}

void UvcSensor::setDefaultStreamProfile(uint32_t width, uint32_t height, uint32_t fps, const std::string& format) {
    // A name that is a four-character code gives the format the profile list gives that code.
    std::optional<uint32_t> resolved;
    if (format.size() <= 4) {
        resolved = formatOfCode(packFourcc(format));
    }
    if (!resolved) {
        const auto named = formatNames.find(format);
        resolved = named != formatNames.end() ? named->second : uint32_t{KX_FORMAT_UNKNOWN};
    }
    auto profile = std::make_shared<VideoStreamProfile>(kind_.sensorType, *resolved, width, height, fps);
    std::lock_guard lock(mutex_);
    defaultProfile_ = std::move(profile);
}

std::shared_ptr<StreamProfile> UvcSensor::getDefaultStreamProfile() {
    std::lock_guard lock(mutex_);
    return defaultProfile_;
}

void UvcSensor::start(std::shared_ptr<StreamProfile> profile) {
    std::lock_guard running(runMutex_);
    std::lock_guard lock(mutex_);
    refuseWhileStreaming();
    if (!profile) {
        throw invalid_value_exception("no stream profile to start with");
    }
    if (kind_.startPrintLine != nullptr) {
        std::cout << kind_.startPrintLine << std::endl;
    }
    if (kind_.startLogLine != nullptr) {
        LOG(INFO) << kind_.startLogLine;
    }
    LOG(INFO) << "libkxsensor::UvcSensor::start";
    device_->setPowerState(pal::PowerState::On);
    currentProfile_ = profile->as<VideoStreamProfile>();
    platformProfile_.width = currentProfile_->getWidth();
    platformProfile_.height = currentProfile_->getHeight();
    platformProfile_.fps = currentProfile_->getFps();
    prepareDevice(*currentProfile_);
    if (const std::optional<uint32_t> code = codeOfFormat(currentProfile_->getFormat())) {
        platformProfile_.fourcc = *code;
    }
    if (!pool_) {
        pool_ = BufferManager::create();
    }
    const SampleRun run{pool_, currentProfile_->getFormat()};
    device_->probeAndCommit(
        platformProfile_,
        [this, run](pal::StreamProfile sampleProfile, pal::FrameObject object, std::function<void()> continuation) {
            onSample(run, sampleProfile, object, std::move(continuation));
        },
        kCommitBufferCount);
    streaming_ = true;
    try {
        device_->streamOn([](const Notification&) {});
        device_->startCallbacks();
    } catch (...) {
        streaming_ = false;  // nothing streams: a later start may try again
        throw;
    }
}

void UvcSensor::stop() {
    std::lock_guard running(runMutex_);
    pal::StreamProfile committed;
    {
        std::lock_guard lock(mutex_);
        LOG(INFO) << "UvcSensor::stop start";
        streaming_ = false;
        committed = platformProfile_;
    }
    // Without the control lock: the device waits for a delivery in flight, whose frame callback
    // may use the sensor.
    device_->stopCallbacks();
    try {
        device_->closeStream(committed);
        device_->setPowerState(pal::PowerState::Off);
        std::this_thread::sleep_for(kPowerCyclePause);
        device_->setPowerState(pal::PowerState::On);
    } catch (const std::exception&) {
        LOG(ERROR) << "UvcSensor::stop error: Camera is no longer connected!";
    }
    if (command_ && !switchStreamOff()) {
        return;
    }
    LOG(INFO) << "UvcSensor::stop done  ";
}

bool UvcSensor::switchStreamOff() {
    uint32_t property = 0;
    switch (kind_.sensorType) {
    case KX_SENSOR_IR: property = KX_DEVICE_PROPERTY_STOP_IR_STREAM_BOOL; break;
    case KX_SENSOR_COLOR: property = KX_DEVICE_PROPERTY_STOP_COLOR_STREAM_BOOL; break;
    case KX_SENSOR_DEPTH: property = KX_DEVICE_PROPERTY_STOP_DEPTH_STREAM_BOOL; break;
    default: return false;
    }
    try {
        command_->setPropertyValue(property, 1);
    } catch (const std::exception&) {
        LOG(ERROR) << "setProperty to stop stream failed! sensorType=" << kind_.sensorType;
    }
    return true;
}

void UvcSensor::createStream(std::shared_ptr<StreamProfile> profile, std::shared_ptr<IStream>& stream) {
    std::shared_ptr<IStream> replaced;
    std::shared_ptr<BufferManager> previousPool;
    {
        std::lock_guard running(runMutex_);
        std::lock_guard lock(mutex_);
        refuseWhileStreaming();
        previousPool = std::exchange(pool_, BufferManager::create());
        std::shared_ptr<IStream> made = makeStream(profile, pool_);
        if (!made) {
            return;
        }
        replaced = std::exchange(stream_, made);
        stream = std::move(made);
    }
    // The stream and pool replaced go here, outside the lock: a stream's end waits for its worker.
}

std::shared_ptr<IStream> UvcSensor::getStream() {
    std::lock_guard lock(mutex_);
    return stream_;
}

std::shared_ptr<IStream> UvcSensor::makeStream(const std::shared_ptr<StreamProfile>& profile,
                                               const std::shared_ptr<BufferManager>& pool) {
    const std::shared_ptr<UvcSensor> self = shared_from_this();
    switch (profile->getStreamType()) {
    case KX_STREAM_IR: return std::make_shared<IrStream>(profile, self, pool);
    case KX_STREAM_COLOR: return std::make_shared<RgbStream>(profile, self, pool);
    case KX_STREAM_DEPTH: return std::make_shared<DepthStream>(profile, self, pool);
    default: return nullptr;
    }
}

bool UvcSensor::isPropertySupported(uint32_t id) {
    std::lock_guard lock(propertyMutex_);
    return supportedProperties_.contains(id);
}

uint32_t UvcSensor::getSupportedPropertyCount() {
    std::lock_guard lock(propertyMutex_);
    return static_cast<uint32_t>(supportedProperties_.size());
}

uint32_t UvcSensor::getSupportedProperty(uint32_t index) {
    std::lock_guard lock(propertyMutex_);
    if (index >= supportedProperties_.size()) {
        throw invalid_value_exception("Index out of range!");
    }
    return *std::next(supportedProperties_.begin(), index);
}

void UvcSensor::setSupportedProperties(std::set<uint32_t> ids) {
    std::lock_guard lock(propertyMutex_);
    supportedProperties_ = std::move(ids);
}

template <class Access>
bool UvcSensor::accessControl(uint32_t id, Access&& access) {
    if (!isPropertySupported(id)) {
        return false;
    }
    try {
        return access();
    } catch (const std::exception&) {
        return false;
    }
}

void UvcSensor::setProperty(uint32_t id, int32_t value) {
    if (!accessControl(id, [&] { return device_->setPu(id, value); })) {
        const std::string message = "Set sensor property(ID=" + std::to_string(id) + ") failed!";
        LOG(ERROR) << message;
        throw unsupported_operation_exception(message);
    }
}

void UvcSensor::getProperty(uint32_t id, int32_t* value) {
    int32_t read = 0;
    if (!accessControl(id, [&] { return device_->getPu(id, read); })) {
        const std::string message = "get sensor property(ID=" + std::to_string(id) + ") failed!";
        LOG(ERROR) << message;
        throw unsupported_operation_exception(message);
    }
    *value = read;
}

void UvcSensor::getPropertyRange(uint32_t id, KXIntPropertyRange* range) {
    pal::ControlRange control;
    // Each field is one int32 of the device's; a shorter field is not a range.
    const auto read = [&] {
        control = device_->getPuRange(id);
        return control.min.size() >= 4 && control.max.size() >= 4 && control.step.size() >= 4 &&
               control.def.size() >= 4;
    };
    if (!accessControl(id, read)) {
        LOG(ERROR) << "get sensor property range (ID=" << id << ") failed!";
        throw unsupported_operation_exception("get sensor property range(ID=" + std::to_string(id) + ") failed!");
    }
    range->max = controlValue(control.max);
    range->min = controlValue(control.min);
    range->step = controlValue(control.step);
    range->def = controlValue(control.def);
}

void UvcSensor::setTimestampConversion(uint32_t frequency, uint32_t offset) { clock_.setConversion(frequency, offset); }

void UvcSensor::onSample(const SampleRun& run, const pal::StreamProfile& profile, const pal::FrameObject& object,
                         std::function<void()> continuation) {
    const Continuation giveBack(std::move(continuation));
    const char* name = kind_.crashLogName;
    if (name == nullptr) {
        deliverSample(run, profile, object);
        return;
    }
    try {
        deliverSample(run, profile, object);
    } catch (const libkxsensor_exception& error) {
        LOG(ERROR) << name << " frameCallback based backend crashed! ***" << error.what()
                   << "***Type=" << error.get_exception_type();
    } catch (const std::exception& error) {
        LOG(ERROR) << name << " frameCallback from lowLevel API crashed ***" << error.what();
    }
}

void UvcSensor::deliverSample(const SampleRun& run, const pal::StreamProfile& profile, const pal::FrameObject& object) {
    const std::shared_ptr<const Delivery> delivery = currentDelivery();
    if (!delivery || !delivery->callback) {
        return;  // nobody takes frames
    }
    BufferManager& pool = *run.pool;
    // Sized by the first sample of each profile: a run with another profile starts afresh.
    const uint64_t bufferSize = frameBufferSize(profile);
    if (!acceptsSampleSize(object.frameSize, bufferSize, run.format) || bufferSize > UINT32_MAX ||
        (object.data == nullptr && object.frameSize > 0)) {
        LOG(ERROR) << sizeDropMessage(object.frameSize, bufferSize);
        return;
    }
    if (pool.getFrameBufferSize() != bufferSize) {
        pool.setFrameBufferSize(static_cast<uint32_t>(bufferSize));
    }
    VideoFrame* taken = takeFrame(pool);
    if (taken == nullptr) {
        LOG(ERROR) << kind_.noBufferMessage;
        return;
    }
    taken->addRef();
    FrameReference<VideoFrame> frame(taken);
    if (object.frameSize > frame->getBufferSize()) {
        LOG(ERROR) << sizeDropMessage(object.frameSize, bufferSize);
        return;
    }
    fillFrame(*frame, Sample{profile, object, run.format});
    delivery->callback(delivery->userData, frame.release());
}

std::string UvcSensor::sizeDropMessage(uint64_t sampleSize, uint64_t bufferSize) const {
    return std::string(" The ") + kind_.dropName + " frame is dropped because frameSize=" + std::to_string(sampleSize) +
           kind_.dropCondition + std::to_string(bufferSize);
}

void UvcSensor::describe(Frame& frame, const Sample& sample) {
    const pal::FrameObject& object = sample.object;
    frame.setSystemTimeStamp(object.systemTimeStamp);
    // The platform widens the 32-bit presentation time of the UVC payload header.
    frame.setTimeStamp(clock_.toMilliseconds(static_cast<uint32_t>(object.deviceTimeStamp)));
    frame.setDataSize(object.frameSize);
    frame.setFormat(sample.format);
    frame.setWidth(sample.profile.width);
    frame.setHeight(sample.profile.height);
    frame.setFps(sample.profile.fps);
    frame.setType(kind_.sensorType);  // the video sensor types equal the frame types
    frame.setIndex(static_cast<uint32_t>(frameCounter_.fetch_add(1, std::memory_order_relaxed)));
    if (object.metadata != nullptr) {
        frame.setMetadataSize(object.metadataSize);
        std::memcpy(frame.getMetadata(), object.metadata, frame.getMetadataSize());
    } else {
        frame.setMetadataSize(0);
    }
}

void UvcSensor::fillFrame(VideoFrame& frame, const Sample& sample) {
    describe(frame, sample);
    if (sample.object.frameSize > 0) {
        std::memcpy(frame.getData(), sample.object.data, sample.object.frameSize);
    }
}

}  // namespace libkxsensor
