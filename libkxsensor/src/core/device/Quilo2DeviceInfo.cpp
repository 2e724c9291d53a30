// Matching of the Quilo2 family's interfaces into cameras.
#include "core/device/Quilo2DeviceInfo.hpp"

#include "common/Constants.hpp"

namespace libkxsensor {

Quilo2DeviceInfo::Quilo2DeviceInfo(std::vector<pal::UvcDeviceInfo> uvc, std::vector<pal::UsbDeviceInfo> usb)
    : DeviceInfo(std::move(uvc), std::move(usb)) {
    name = "QuiloII";
    takeIdentity(*this, usbInfos.front());
}

DeviceInfoList Quilo2DeviceInfo::match(pal::KxPalDeviceInfoGroup group) {
    const std::vector<pal::UsbDeviceInfo> vendors = filterByPid(group.usbInfos, quilo2Pids);
    DeviceInfoList cameras;
    for (const UvcGroup& uvc : groupUvcInterfaces(filterByPid(group.uvcInfos, quilo2Pids), isSameUid)) {
        std::vector<pal::UsbDeviceInfo> usb = recordsOfUid(vendors, uvc.front().uid);
        if (!usb.empty()) {
            cameras.push_back(std::make_shared<Quilo2DeviceInfo>(uvc, std::move(usb)));
        }
    }
    return cameras;
}

}  // namespace libkxsensor
