// kx::SensorList: the sensors of an opened camera, by index or by type.
#include <stdexcept>

#include <kavrix/Sensor.hpp>

#include "impl/ClassHolders.hpp"

namespace kx {

namespace {

std::shared_ptr<Sensor> sensorObject(std::shared_ptr<libkxsensor::ISensor> sensor) {
    return std::make_shared<Sensor>(std::unique_ptr<SensorImpl>(new SensorImpl{std::move(sensor)}));
}

libkxsensor::ISensor& entryAt(const SensorListImpl& list, uint32_t index) {
    if (index >= list.sensors.size()) {
        throw std::runtime_error("index out of range!");
    }
    return *list.sensors[index];
}

}  // namespace

SensorList::SensorList(std::unique_ptr<SensorListImpl> impl) : impl_(std::move(impl)) {}

SensorList::~SensorList() = default;

uint32_t SensorList::count() { return static_cast<uint32_t>(impl_->sensors.size()); }

kx_sensor_type SensorList::type(uint32_t index) {
    return static_cast<kx_sensor_type>(entryAt(*impl_, index).getSensorType());
}

std::shared_ptr<Sensor> SensorList::getSensor(uint32_t index) {
    entryAt(*impl_, index);
    return sensorObject(impl_->sensors[index]);
}

std::shared_ptr<Sensor> SensorList::getSensor(kx_sensor_type type) {
    for (const std::shared_ptr<libkxsensor::ISensor>& sensor : impl_->sensors) {
        if (sensor->getSensorType() == static_cast<uint32_t>(type)) {
            return sensorObject(sensor);
        }
    }
    return nullptr;
}

}  // namespace kx
