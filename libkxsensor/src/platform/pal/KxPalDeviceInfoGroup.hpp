#pragma once

// The UVC, vendor and HID interface lists of one moment.

#include <vector>

#include "platform/pal/UvcDeviceInfo.hpp"
#include "platform/pal/hid/HidDeviceInfo.hpp"
#include "platform/pal/usbvendor/UsbDeviceInfo.hpp"

namespace libkxsensor::pal {

// The interface lists of one moment.
struct KxPalDeviceInfoGroup {
    std::vector<UvcDeviceInfo> uvcInfos;
    std::vector<UsbDeviceInfo> usbInfos;
    std::vector<HidDeviceInfo> hidInfos;
};

}  // namespace libkxsensor::pal
