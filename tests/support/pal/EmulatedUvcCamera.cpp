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

}  // namespace kxtest
