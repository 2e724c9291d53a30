// Matching of cameras in boot-loader mode.
#include "core/device/BootDeviceInfo.hpp"

#include "common/Constants.hpp"

namespace libkxsensor {

BootDeviceInfo::BootDeviceInfo(std::vector<pal::UsbDeviceInfo> usb) {
    name = "BootDevice";
    takeIdentity(*this, usb.front());
    usbInfos = std::move(usb);
}

DeviceInfoList BootDeviceInfo::match(pal::KxPalDeviceInfoGroup group) {
    DeviceInfoList cameras;
    for (const pal::UsbDeviceInfo& vendor : filterByPid(group.usbInfos, bootDevicePids)) {
        cameras.push_back(std::make_shared<BootDeviceInfo>(std::vector<pal::UsbDeviceInfo>{vendor}));
    }
    return cameras;
}

}  // namespace libkxsensor
