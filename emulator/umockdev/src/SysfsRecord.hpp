#pragma once

// What sysfs and udev show of one emulated USB device.

#include <cstdint>
#include <string>

#include "UsbDescriptors.hpp"
#include "kxemu/CameraDescription.hpp"

namespace kxemu::usb {

// What sysfs and udev show of one USB device node.
struct SysfsDevice {
    UsbLocation location;
    uint8_t address = 0;
    uint16_t vid = 0;
    uint16_t pid = 0;
    uint16_t bcdUsb = 0;
    std::string serial;
    const DeviceDescriptors* descriptors = nullptr;
};

// /sys/devices/... path of the device node at that place.
std::string sysfsPath(const UsbLocation& location);
// /dev/bus/usb/BBB/DDD
std::string devNodePath(uint8_t bus, uint8_t address);
// The device in umockdev's record format.
std::string sysfsRecord(const SysfsDevice& device);

}  // namespace kxemu::usb
