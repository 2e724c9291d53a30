#include "platform/pal/hid/HidEnumeration.hpp"

#include "platform/libusb/InterfaceRecordCache.hpp"
#include "platform/pal/hid/KxHidDevice.hpp"

namespace libkxsensor::pal {

namespace {
constexpr uint16_t kKavrixVendorId = 0x3A7E;
constexpr uint32_t kHidClass = 3;

InterfaceRecordCache<HidDeviceInfo> hidDeviceInfoCache;
}  // namespace

std::vector<HidDeviceInfo> queryHidDeviceInfo() {
    return hidDeviceInfoCache.refresh(
        [](const UsbInterfaceInfo& info) { return info.cls == kHidClass && info.vid == kKavrixVendorId; });
}

std::shared_ptr<HidDevice> createHidDevice(HidDeviceInfo info) {
    std::shared_ptr<UsbDevice> usbDevice = hidDeviceInfoCache.createUsbDeviceFor(info.id, kHidClass);
    if (!usbDevice) {
        return nullptr;
    }
    return std::make_shared<KxHidDevice>(info, std::move(usbDevice));
}

}  // namespace libkxsensor::pal
