// The device double of the pipeline tests.
#include "SensorDevice.hpp"

#include "common/Types.hpp"
#include "core/sensor/ISensor.hpp"

namespace kxtest {

using libkxsensor::ISensor;

SensorDevice::SensorDevice(std::vector<std::shared_ptr<ISensor>> sensors, int32_t pid)
    : sensors_(std::move(sensors)), info_(std::make_shared<libkxsensor::DeviceInfo>()) {
    info_->vid = 0x3A7E;
    info_->pid = pid;
}

std::shared_ptr<ISensor> SensorDevice::getSensor(kx_sensor_type type) {
    std::shared_ptr<ISensor> found;
    for (const auto& sensor : sensors_) {
        if (sensor->getSensorType() == static_cast<uint32_t>(type)) {
            found = sensor;
        }
    }
    return found;
}

uint32_t SensorDevice::setDeviceStateChangedCallback(libkxsensor::DeviceStateCallback callback) {
    std::lock_guard lock(mutex_);
    callbacks_[++lastId_] = std::move(callback);
    return lastId_;
}

void SensorDevice::clearDeviceStateChangedCallbacks() {
    std::lock_guard lock(mutex_);
    callbacks_.clear();
}

void SensorDevice::removeDeviceStateChangedCallback(uint32_t id) {
    std::lock_guard lock(mutex_);
    callbacks_.erase(id);
}

std::vector<uint32_t> SensorDevice::stateCallbackIds() const {
    std::lock_guard lock(mutex_);
    std::vector<uint32_t> ids;
    for (const auto& [id, callback] : callbacks_) {
        ids.push_back(id);
    }
    return ids;
}

void SensorDevice::unsupported() { throw libkxsensor::not_implemented_exception("not offered by a sensor device"); }

}  // namespace kxtest
