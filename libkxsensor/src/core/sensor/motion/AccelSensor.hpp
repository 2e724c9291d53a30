#pragma once

// The accelerometer half of a camera's inertial unit.

#include <memory>

#include "core/sensor/motion/MotionSensor.hpp"

namespace libkxsensor {

// The inertial unit's accelerometer (type 4): x, y, z at report bytes 0, 4, 8.
class AccelSensor final : public MotionSensor {
public:
    AccelSensor(std::shared_ptr<pal::HidDevice> hid, std::shared_ptr<DeviceCommand> command);
};

}  // namespace libkxsensor
