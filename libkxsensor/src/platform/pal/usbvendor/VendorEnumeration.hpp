#pragma once

// The cameras' vendor-specific interfaces and the devices made for them.

#include <memory>
#include <vector>

#include "platform/pal/usbvendor/UsbDeviceInfo.hpp"
#include "platform/pal/usbvendor/VendorDevice.hpp"

namespace libkxsensor::pal {

// The cameras' vendor-specific interfaces with a uid, in the order they were first seen.
std::vector<UsbDeviceInfo> queryUsbDeviceInfo();
// An open vendor device, or empty when no USB device can be made for the record; the device's
// own errors (no vendor interface, cannot open) pass through as std::runtime_error.
std::shared_ptr<VendorDevice> createVendorDevice(UsbDeviceInfo info);

}  // namespace libkxsensor::pal
