#pragma once

// The USB backend's record of one interface of one device.

#include <cstdint>
#include <string>

#include <libusb.h>

namespace libkxsensor::pal {

// One interface of one USB device as the USB backend lists it.
struct UsbInterfaceInfo {
    std::string id;  // getUsbDeviceId of the device; shared by all its interfaces
    uint16_t vid = 0;
    uint16_t pid = 0;
    uint16_t mi = 0;     // bInterfaceNumber of alternate setting 0
    std::string uid;     // lower-case unique id of the physical device; may be empty
    std::string serial;  // filled by getUsbSerialNumber only
    std::string hubId;   // instance part of the parent hub's path; empty without a parent
    uint32_t usbSpec = 0;
    uint32_t cls = 0;  // bInterfaceClass of alternate setting 0
};

// "<bus>-<port>.<port>...-<address>", the device's place on the USB tree.
std::string getUsbDeviceId(libusb_device* device);

}  // namespace libkxsensor::pal
