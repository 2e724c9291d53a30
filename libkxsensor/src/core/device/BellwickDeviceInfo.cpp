// Matching of the Bellwick family's interfaces into cameras.
#include "core/device/BellwickDeviceInfo.hpp"

#include "common/Constants.hpp"

namespace libkxsensor {

BellwickDeviceInfo::BellwickDeviceInfo(std::vector<pal::UvcDeviceInfo> uvc, std::vector<pal::UsbDeviceInfo> usb)
    : BellwickDeviceInfo(std::move(uvc), std::move(usb), {}) {}

BellwickDeviceInfo::BellwickDeviceInfo(std::vector<pal::UvcDeviceInfo> uvc, std::vector<pal::UsbDeviceInfo> usb,
                                       std::vector<pal::HidDeviceInfo> hid) {
    name = "Bellwick Device";
    takeIdentity(*this, usb.front());
    uvcInfos = std::move(uvc);
    usbInfos = std::move(usb);
    hidInfos = std::move(hid);
}

DeviceInfoList BellwickDeviceInfo::match(pal::KxPalDeviceInfoGroup group) {
    const std::vector<pal::UsbDeviceInfo> vendors = filterByPid(group.usbInfos, bellwickPids);
    const std::vector<pal::HidDeviceInfo> hids = filterByPid(group.hidInfos, bellwickPids);
    DeviceInfoList cameras;
    for (const UvcGroup& uvc : groupUvcInterfaces(filterByPid(group.uvcInfos, bellwickPids), isSameUid)) {
        const std::string& uid = uvc.front().uid;
        std::vector<pal::UsbDeviceInfo> usb = recordsOfUid(vendors, uid, 0);
        if (!usb.empty()) {
            cameras.push_back(std::make_shared<BellwickDeviceInfo>(uvc, std::move(usb), recordsOfUid(hids, uid)));
        }
    }
    return cameras;
}

}  // namespace libkxsensor
