// The Quilo2 family's matched camera and its matcher.
#pragma once

#include <vector>

#include "core/device/InterfaceMatching.hpp"
#include "platform/pal/KxPalDeviceInfoGroup.hpp"

namespace libkxsensor {

// Its identity comes from its first vendor interface, which must exist.
class Quilo2DeviceInfo : public DeviceInfo {
public:
    Quilo2DeviceInfo(std::vector<pal::UvcDeviceInfo> uvc, std::vector<pal::UsbDeviceInfo> usb);

    // One camera per uid with at least one vendor interface of the uid, whatever its number.
    static DeviceInfoList match(pal::KxPalDeviceInfoGroup group);
};

}  // namespace libkxsensor
