// Listing the cameras' HID interfaces and making HID devices for them.
#include "platform/pal/hid/HidEnumeration.hpp"

#include <libusb.h>

#include "common/Constants.hpp"
#include "platform/libusb/InterfaceRecordCache.hpp"
#include "platform/pal/hid/KxHidDevice.hpp"

namespace libkxsensor::pal {

namespace {
// One cache serves both functions: the query refreshes it, and the factory asks it for a USB
// device by record id.
InterfaceRecordCache<HidDeviceInfo> hidDeviceInfoCache;
}  // namespace

std::vector<HidDeviceInfo> queryHidDeviceInfo() {
    return hidDeviceInfoCache.refresh(
        [](const UsbInterfaceInfo& info) { return info.cls == LIBUSB_CLASS_HID && info.vid == kKavrixVendorId; });
}

std::shared_ptr<HidDevice> createHidDevice(HidDeviceInfo info) {
    // The id and the class pick the USB device; info.mi picks the interface later, when the
    // KxHidDevice constructor opens it.
    std::shared_ptr<UsbDevice> usbDevice = hidDeviceInfoCache.createUsbDeviceFor(info.id, LIBUSB_CLASS_HID);
    if (!usbDevice) {
        return nullptr;
    }
    return std::make_shared<KxHidDevice>(info, std::move(usbDevice));
}

}  // namespace libkxsensor::pal
