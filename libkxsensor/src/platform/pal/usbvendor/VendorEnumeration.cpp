// Listing the cameras' vendor interfaces and making vendor devices for them.
#include "platform/pal/usbvendor/VendorEnumeration.hpp"

#include <cstdio>

#include <glog/logging.h>
#include <libusb.h>

#include "common/Constants.hpp"
#include "platform/libusb/InterfaceRecordCache.hpp"
#include "platform/pal/usbvendor/KxVendorDevice.hpp"

namespace libkxsensor::pal {

namespace {
// Refreshed by the query and asked by the factory, so both work from the same records.
InterfaceRecordCache<UsbDeviceInfo> usbDeviceInfoCache;

bool isListedVendorInterface(const UsbInterfaceInfo& info) {
    if (info.cls != LIBUSB_CLASS_VENDOR_SPEC || info.vid != kKavrixVendorId) {
        return false;
    }
    // Tested after class and vendor, so the error is logged only for a camera's vendor interface.
    if (info.uid.empty()) {
        // Four hex digits and the terminator: a pid of 0x1f is logged as 001f.
        char pid[5];
        std::snprintf(pid, sizeof pid, "%04x", info.pid);
        LOG(ERROR) << "Kavrix vendor devcie(0x3a7e-0x" << pid << ") found, but uid is null, drop it!";
        return false;
    }
    return true;
}
}  // namespace

std::vector<UsbDeviceInfo> queryUsbDeviceInfo() { return usbDeviceInfoCache.refresh(isListedVendorInterface); }

std::shared_ptr<VendorDevice> createVendorDevice(UsbDeviceInfo info) {
    std::shared_ptr<UsbDevice> usbDevice = usbDeviceInfoCache.createUsbDeviceFor(info.id, LIBUSB_CLASS_VENDOR_SPEC);
    if (!usbDevice) {
        return nullptr;
    }
    // Null covers only a missing USB device; when the vendor interface is absent or cannot be
    // opened, the constructor's std::runtime_error reaches the caller.
    return std::make_shared<KxVendorDevice>(std::move(usbDevice), info);
}

}  // namespace libkxsensor::pal
