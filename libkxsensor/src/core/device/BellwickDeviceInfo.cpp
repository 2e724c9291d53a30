// Matching of the Bellwick family's interfaces into cameras.
#include "core/device/BellwickDeviceInfo.hpp"

#include "common/Constants.hpp"

namespace libkxsensor {

BellwickDeviceInfo::BellwickDeviceInfo(std::vector<pal::UvcDeviceInfo> uvc, std::vector<pal::UsbDeviceInfo> usb,
                                       std::vector<pal::HidDeviceInfo> hid) {
    name = "Bellwick Device";
    takeIdentity(*this, usb.front());
    uvcInfos = std::move(uvc);
    usbInfos = std::move(usb);
    hidInfos = std::move(hid);
}

DeviceInfoList BellwickDeviceInfo::match(pal::KxPalDeviceInfoGroup group) {
    DeviceInfoList cameras;
    for (UidInterfaces& camera : interfacesByUid(group, bellwickPids)) {
        if (!camera.usb.empty()) {
            cameras.push_back(std::make_shared<BellwickDeviceInfo>(std::move(camera.uvc), std::move(camera.usb),
                                                                   std::move(camera.hid)));
        }
    }
    return cameras;
}

}  // namespace libkxsensor
