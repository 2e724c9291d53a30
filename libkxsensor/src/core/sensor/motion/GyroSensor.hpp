#pragma once

// The gyroscope half of a camera's inertial unit.

#include <memory>

#include "core/sensor/motion/MotionSensor.hpp"

namespace libkxsensor {

// The inertial unit's gyroscope (type 5): x, y, z at report bytes 12, 16, 20.
class GyroSensor final : public MotionSensor {
public:
    GyroSensor(std::shared_ptr<pal::HidDevice> hid, std::shared_ptr<DeviceCommand> command);
};

}  // namespace libkxsensor
