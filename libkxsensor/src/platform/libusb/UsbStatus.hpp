#pragma once

// The library's USB status codes from libusb results, and their names.

#include <cstdint>
#include <string>

#include "common/Constants.hpp"

namespace libkxsensor::pal {

// 0 to -12 keep their value; every other libusb result becomes KX_USB_STATUS_OTHER.
kx_usb_status libusbErrorToUsbStatus(int32_t result);

// The status's name from usbStatusNames.
const std::string& usbStatusName(kx_usb_status status);

}  // namespace libkxsensor::pal
