// The time-of-flight family's matched camera and its matcher.
#pragma once

#include <vector>

#include "core/device/InterfaceMatching.hpp"
#include "platform/pal/KxPalDeviceInfoGroup.hpp"

namespace libkxsensor {

// Its identity comes from its first UVC interface, which must exist.
class TofDeviceInfo : public DeviceInfo {
public:
    TofDeviceInfo(std::vector<pal::UvcDeviceInfo> uvc, std::vector<pal::UsbDeviceInfo> usb,
                  std::vector<pal::HidDeviceInfo> hid);

    // One camera per uid of exactly three UVC interfaces and at least one HID interface; its vendor
    // interfaces (number 0) may be missing.
    static DeviceInfoList match(pal::KxPalDeviceInfoGroup group);
};

}  // namespace libkxsensor
