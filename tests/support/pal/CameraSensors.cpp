#include "kxtest/CameraSensors.hpp"

#include <vector>

#include "core/device/DepthProcessParam.hpp"
#include "core/sensor/UvcDepthSensor.hpp"
#include "core/sensor/UvcIrSensor.hpp"
#include "core/sensor/UvcRgbSensor.hpp"

namespace kxtest {

using namespace libkxsensor;

std::shared_ptr<SensorDevice> cameraSensors(const EmulatedUvcCamera& camera) {
    const kxemu::CameraDescription& description = camera.description();
    std::vector<std::shared_ptr<ISensor>> sensors;
    for (size_t device = 0; device < description.devices.size(); ++device) {
        for (const kxemu::UvcFunction& function : description.devices[device].uvc) {
            const std::shared_ptr<pal::UvcDevice> uvc = camera.open(function.mi, device);
            std::shared_ptr<ISensor> sensor;
            switch (function.role) {
            case kxemu::UvcRole::Depth: sensor = std::make_shared<UvcDepthSensor>(uvc, DepthProcessParam{}); break;
            case kxemu::UvcRole::Ir: sensor = std::make_shared<UvcIrSensor>(uvc); break;
            case kxemu::UvcRole::Color: sensor = std::make_shared<UvcRgbSensor>(uvc); break;
            }
            sensor->setTimestampConversion(function.timestampFrequency, 0);
            sensors.push_back(sensor);
        }
    }
    return std::make_shared<SensorDevice>(std::move(sensors), description.devices.at(0).pid);
}

}  // namespace kxtest
