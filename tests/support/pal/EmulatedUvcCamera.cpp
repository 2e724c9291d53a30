#include "kxtest/EmulatedUvcCamera.hpp"

#include <algorithm>
#include <stdexcept>

#include "kxtest/Eventually.hpp"
#include "platform/win/mf/UvcEnumeration.hpp"
#include "platform/winapi/mf/MfApi.hpp"

namespace kxtest {

using libkxsensor::pal::UvcDeviceInfo;

EmulatedUvcCamera::EmulatedUvcCamera(kxemu::CameraDescription camera, std::shared_ptr<kxemu::ProtocolEngine> engine)
    : camera_(std::move(camera)),
      engine_(engine ? std::move(engine) : std::make_shared<kxemu::ProtocolEngine>(camera_.command)) {
    MFStartup(MF_VERSION, MFSTARTUP_LITE);
    host_.install();
    host_.attach(camera_, engine_);
    attached_ = true;
}

EmulatedUvcCamera::~EmulatedUvcCamera() {
    eventually(
        [this] {
            std::lock_guard lock(mutex_);
            return std::all_of(opened_.begin(), opened_.end(), [](const auto& device) { return device.expired(); });
        },
        std::chrono::seconds(10));
    detach();
    MFShutdown();
}

UvcDeviceInfo EmulatedUvcCamera::info(uint8_t mi, size_t device) const {
    const std::string link = kxemu::uvcSourceLink(camera_.devices.at(device), mi);
    std::optional<UvcDeviceInfo> found;
    libkxsensor::pal::foreachUvcDevice([&](const UvcDeviceInfo& record, IMFActivate*) {
        if (record.path == link) {
            found = record;
        }
    });
    if (!found) {
        throw std::invalid_argument("no UVC function listed at " + link);
    }
    return *found;
}

std::shared_ptr<libkxsensor::pal::WmfUvcDevice> EmulatedUvcCamera::open(uint8_t mi, size_t device) const {
    auto uvc = std::make_shared<libkxsensor::pal::WmfUvcDevice>(info(mi, device), nullptr);
    uvc->setWaitLimits({std::chrono::milliseconds(2000), std::chrono::milliseconds(2000)});
    std::lock_guard lock(mutex_);
    opened_.push_back(uvc);
    return uvc;
}

std::shared_ptr<kxemu::UvcFunctionDevice> EmulatedUvcCamera::function(uint8_t mi, size_t device) const {
    return host_.uvcFunction(kxemu::uvcSourceLink(camera_.devices.at(device), mi));
}

void EmulatedUvcCamera::detach() {
    if (attached_) {
        host_.detach(camera_);
        attached_ = false;
    }
}

libkxsensor::pal::FrameCallback FrameRecorder::callback() {
    return [this](libkxsensor::pal::StreamProfile profile, libkxsensor::pal::FrameObject frame,
                  std::function<void()> done) {
        ReceivedFrame received;
        received.profile = profile;
        received.data.assign(frame.data, frame.data + frame.frameSize);
        received.hasMetadata = frame.metadata != nullptr;
        if (frame.metadata != nullptr) {
            received.metadata.assign(frame.metadata, frame.metadata + frame.metadataSize);
        }
        received.systemTimeStamp = frame.systemTimeStamp;
        received.deviceTimeStamp = frame.deviceTimeStamp;
        done();
        {
            std::lock_guard lock(mutex_);
            frames_.push_back(std::move(received));
        }
        arrived_.notify_all();
    };
}

bool FrameRecorder::waitFor(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return frames_.size() >= count; });
}

std::vector<ReceivedFrame> FrameRecorder::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

size_t FrameRecorder::count() const {
    std::lock_guard lock(mutex_);
    return frames_.size();
}

}  // namespace kxtest
