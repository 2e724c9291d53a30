#pragma once

#include <memory>

#include "kxtest/EmulatedUvcCamera.hpp"
#include "kxtest/SensorDevice.hpp"

namespace kxtest {

// A device of the real UVC sensors over every UVC function of the camera (depth, IR or colour by
// the function's role), each converting the function's clock to milliseconds, with the product
// id of the camera's first USB device. Stands in for the device classes.
std::shared_ptr<SensorDevice> cameraSensors(const EmulatedUvcCamera& camera);

}  // namespace kxtest
