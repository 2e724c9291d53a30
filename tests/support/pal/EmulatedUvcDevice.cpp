// The UVC double whose extension unit is an emulated camera's.
#include "kxtest/EmulatedUvcDevice.hpp"

#include <cstring>
#include <stdexcept>

namespace kxtest {

using libkxsensor::pal::PowerState;

namespace {

void requireCommandUnit(const libkxsensor::pal::ExtensionUnit& xu) {
    uint8_t guid[16];
    static_assert(sizeof(xu.guid) == sizeof guid);
    std::memcpy(guid, &xu.guid, sizeof guid);
    if (xu.unit != kxemu::kCommandUnitId || std::memcmp(guid, kxemu::kCommandUnitGuid, sizeof guid) != 0) {
        throw std::runtime_error("Extension control can not be initialized before use!");
    }
}

[[noreturn]] void notEmulated() { throw std::runtime_error("not emulated"); }

}  // namespace

EmulatedUvcDevice::EmulatedUvcDevice(std::shared_ptr<kxemu::ExtensionUnitEndpoint> unit) : unit_(std::move(unit)) {}

void EmulatedUvcDevice::probeAndCommit(libkxsensor::pal::StreamProfile, libkxsensor::pal::FrameCallback, int32_t) {
    notEmulated();
}
void EmulatedUvcDevice::streamOn(libkxsensor::pal::NotificationCallback) { notEmulated(); }
void EmulatedUvcDevice::startCallbacks() { notEmulated(); }
void EmulatedUvcDevice::stopCallbacks() { notEmulated(); }
void EmulatedUvcDevice::closeStream(const libkxsensor::pal::StreamProfile&) { notEmulated(); }
bool EmulatedUvcDevice::getPu(uint32_t, int32_t&) { notEmulated(); }
bool EmulatedUvcDevice::setPu(uint32_t, int32_t) { notEmulated(); }
libkxsensor::pal::ControlRange EmulatedUvcDevice::getPuRange(uint32_t) { notEmulated(); }
std::vector<libkxsensor::pal::StreamProfile> EmulatedUvcDevice::getProfiles() { notEmulated(); }

void EmulatedUvcDevice::setPowerState(PowerState state) {
    std::lock_guard lock(mutex_);
    power_ = state;
}

PowerState EmulatedUvcDevice::getPowerState() const {
    std::lock_guard lock(mutex_);
    return power_;
}

void EmulatedUvcDevice::initXu(const libkxsensor::pal::ExtensionUnit& xu) { requireCommandUnit(xu); }

bool EmulatedUvcDevice::getXu(const libkxsensor::pal::ExtensionUnit& xu, uint8_t selector, uint8_t* buffer,
                              uint32_t* length) {
    std::lock_guard lock(mutex_);
    requireCommandUnit(xu);
    size_t got = 0;
    if (!unit_->getControl(selector, buffer, xuReadLimit, got)) {
        return false;
    }
    *length = static_cast<uint32_t>(got);
    return true;
}

bool EmulatedUvcDevice::setXu(const libkxsensor::pal::ExtensionUnit& xu, uint8_t selector, const uint8_t* data,
                              uint32_t length) {
    std::lock_guard lock(mutex_);
    requireCommandUnit(xu);
    return unit_->setControl(selector, data, length);
}

bool EmulatedUvcDevice::sendAndReceiveXu(const libkxsensor::pal::ExtensionUnit& xu, uint8_t setControl,
                                         const uint8_t* setData, uint32_t setLength, uint8_t getControl,
                                         uint8_t* getData, uint32_t* getLength) {
    std::lock_guard lock(mutex_);
    if (power_ != PowerState::On) {
        setPowerState(PowerState::On);
    }
    initXu(xu);
    return setXu(xu, setControl, setData, setLength) && getXu(xu, getControl, getData, getLength);
}

}  // namespace kxtest
