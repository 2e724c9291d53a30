// The Quilo family's matched camera and its matcher.
#pragma once

#include <vector>

#include "core/device/InterfaceMatching.hpp"
#include "platform/pal/KxPalDeviceInfoGroup.hpp"

namespace libkxsensor {

// A Quilo camera may be two USB devices behind one hub: the main part and a 05xx colour part.
// Its identity comes from the first UVC interface that is not a colour part's.
class QuiloDeviceInfo : public DeviceInfo {
public:
    QuiloDeviceInfo(std::vector<pal::UvcDeviceInfo> uvc, std::vector<pal::UsbDeviceInfo> usb);

    // Three passes: by hub, by serial number, and one camera of exactly three interfaces.
    static DeviceInfoList match(pal::KxPalDeviceInfoGroup group);
};

}  // namespace libkxsensor
