#pragma once

// The cameras' HID interfaces and the devices made for them.

#include <memory>
#include <vector>

#include "platform/pal/hid/HidDevice.hpp"
#include "platform/pal/hid/HidDeviceInfo.hpp"

namespace libkxsensor::pal {

// The cameras' HID interfaces, in the order they were first seen.
std::vector<HidDeviceInfo> queryHidDeviceInfo();
// Empty when no USB device can be made for the record.
std::shared_ptr<HidDevice> createHidDevice(HidDeviceInfo info);

}  // namespace libkxsensor::pal
