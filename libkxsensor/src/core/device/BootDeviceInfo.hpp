// The boot-loader family's matched camera and its matcher.
#pragma once

#include <vector>

#include "core/device/InterfaceMatching.hpp"
#include "platform/pal/KxPalDeviceInfoGroup.hpp"

namespace libkxsensor {

// A camera in boot-loader mode is one vendor interface and nothing else.
class BootDeviceInfo : public DeviceInfo {
public:
    explicit BootDeviceInfo(std::vector<pal::UsbDeviceInfo> usb);

    // One camera per vendor interface of a boot-loader product id, in the vendor list's order.
    static DeviceInfoList match(pal::KxPalDeviceInfoGroup group);
};

}  // namespace libkxsensor
