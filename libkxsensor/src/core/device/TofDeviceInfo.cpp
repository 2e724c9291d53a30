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
    DeviceInfoList cameras;
    for (UidInterfaces& camera : interfacesByUid(group, tofDevicePids)) {
        if (camera.uvc.size() == 3 && !camera.hid.empty()) {
            cameras.push_back(
                std::make_shared<TofDeviceInfo>(std::move(camera.uvc), std::move(camera.usb), std::move(camera.hid)));
        }
    }
    return cameras;
}

}  // namespace libkxsensor
