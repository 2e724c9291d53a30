// kx::SensorList: the sensors of an opened camera, by index or by type.
#include <kavrix/Sensor.hpp>

#include "impl/ClassHolders.hpp"
#include "impl/ListEntry.hpp"

using libkxsensor::api::entryAt;

namespace kx {

namespace {

std::shared_ptr<Sensor> sensorObject(std::shared_ptr<libkxsensor::ISensor> sensor) {
    return std::make_shared<Sensor>(std::unique_ptr<SensorImpl>(new SensorImpl{std::move(sensor)}));
}

}  // namespace

SensorList::SensorList(std::unique_ptr<SensorListImpl> impl) : impl_(std::move(impl)) {}

SensorList::~SensorList() = default;

uint32_t SensorList::count() { return static_cast<uint32_t>(impl_->sensors.size()); }

kx_sensor_type SensorList::type(uint32_t index) {
    return static_cast<kx_sensor_type>(entryAt(impl_->sensors, index)->getSensorType());
}

std::shared_ptr<Sensor> SensorList::getSensor(uint32_t index) { return sensorObject(entryAt(impl_->sensors, index)); }

std::shared_ptr<Sensor> SensorList::getSensor(kx_sensor_type type) {
    for (const std::shared_ptr<libkxsensor::ISensor>& sensor : impl_->sensors) {
        if (sensor->getSensorType() == static_cast<uint32_t>(type)) {
            return sensorObject(sensor);
        }
    }
    return nullptr;
}

}  // namespace kx
