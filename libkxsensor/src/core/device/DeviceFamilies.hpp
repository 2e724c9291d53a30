// The device classes of the library by the product ids they serve.
#pragma once

#include <vector>

#include "core/device/DeviceFamily.hpp"

namespace libkxsensor {

// In search order: the first row that holds a camera's product id builds its device.
std::vector<DeviceFamily> deviceFamilies();

}  // namespace libkxsensor
