// The Bellwick family's matched camera and its matcher.
#pragma once

#include <vector>

#include "core/device/InterfaceMatching.hpp"
#include "platform/pal/KxPalDeviceInfoGroup.hpp"

namespace libkxsensor {

// Its identity comes from its first vendor interface, which must exist.
class BellwickDeviceInfo : public DeviceInfo {
public:
    BellwickDeviceInfo(std::vector<pal::UvcDeviceInfo> uvc, std::vector<pal::UsbDeviceInfo> usb,
                       std::vector<pal::HidDeviceInfo> hid);

    // One camera per uid with at least one vendor interface number 0; HID interfaces are optional.
    static DeviceInfoList match(pal::KxPalDeviceInfoGroup group);
};

}  // namespace libkxsensor
