// The device double of the pipeline tests.
#include "SensorDevice.hpp"

namespace kxtest {

namespace {

std::shared_ptr<libkxsensor::DeviceInfo> recordOf(int32_t pid) {
    auto info = std::make_shared<libkxsensor::DeviceInfo>();
    info->vid = 0x3A7E;
    info->pid = pid;
    return info;
}

}  // namespace

SensorDevice::SensorDevice(std::vector<std::shared_ptr<libkxsensor::ISensor>> sensors, int32_t pid)
    : AbstractDevice(nullptr, nullptr, recordOf(pid)) {
    // The overridden initSensors() is empty, so the list has to be set here, and in the body
    // because a member inherited from the base cannot stand in this constructor's initializer
    // list.
    sensors_ = std::move(sensors);
}

std::vector<uint32_t> SensorDevice::stateCallbackIds() { return stateWatch_->ids(); }

}  // namespace kxtest
