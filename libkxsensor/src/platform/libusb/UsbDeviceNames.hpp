#pragma once

// The Windows-style names of a libusb device and of its composite children.

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include <libusb.h>

namespace libkxsensor::pal {

// The names Windows gives a USB device and the children of a composite device, made from the
// place libusb reports, the descriptors and the serial in sysfs. No device is opened.
class UsbDeviceNames {
public:
    explicit UsbDeviceNames(libusb_device* device);

    // Device-interface path of the device node itself.
    std::optional<std::string> devicePath() const;
    // Device-interface path of the child node serving interface n of a composite device.
    std::optional<std::string> interfacePath(uint8_t n) const;
    // Device instance id of that child node.
    std::optional<std::string> interfaceInstanceId(uint8_t n) const;

private:
    bool hasChild(uint8_t n) const;

    uint16_t vid_ = 0;
    uint16_t pid_ = 0;
    bool isHub_ = false;
    std::string instance_;
    std::set<uint8_t> interfaceNumbers_;  // filled for composite devices only
    std::string uid_;
};

}  // namespace libkxsensor::pal
