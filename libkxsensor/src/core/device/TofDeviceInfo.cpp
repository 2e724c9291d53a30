// Matching of the time-of-flight family's interfaces into cameras.
#include "core/device/TofDeviceInfo.hpp"

#include "common/Constants.hpp"

namespace libkxsensor {

TofDeviceInfo::TofDeviceInfo(std::vector<pal::UvcDeviceInfo> uvc, std::vector<pal::UsbDeviceInfo> usb,
                             std::vector<pal::HidDeviceInfo> hid) {
    name = "Tof Device";
    takeIdentity(*this, uvc.front());
    uvcInfos = std::move(uvc);
    usbInfos = std::move(usb);
    hidInfos = std::move(hid);
}

DeviceInfoList TofDeviceInfo::match(pal::KxPalDeviceInfoGroup group) {
    const std::vector<pal::UsbDeviceInfo> vendors = filterByPid(group.usbInfos, tofDevicePids);
    const std::vector<pal::HidDeviceInfo> hids = filterByPid(group.hidInfos, tofDevicePids);
    DeviceInfoList cameras;
    for (const UvcGroup& uvc : groupUvcInterfaces(filterByPid(group.uvcInfos, tofDevicePids), isSameUid)) {
        if (uvc.size() != 3) {
            continue;
        }
        const std::string& uid = uvc.front().uid;
        std::vector<pal::HidDeviceInfo> hid = recordsOfUid(hids, uid);
        if (!hid.empty()) {
            cameras.push_back(std::make_shared<TofDeviceInfo>(uvc, recordsOfUid(vendors, uid, 0), std::move(hid)));
        }
    }
    return cameras;
}

}  // namespace libkxsensor
