// Hand-built interface records for matching tests: each record's path (or id) names it, so a test
// can say which records a camera took.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pal/KxPalDeviceInfoGroup.hpp"

namespace kxtest {

struct Interface {
    uint16_t pid = 0;
    uint16_t mi = 0;
    std::string uid;
    std::string hubId;
    std::string serial;
    uint32_t usbSpec = 0x0300;
};

// The path (UVC) or id (vendor, HID) is `name`.
libkxsensor::pal::UvcDeviceInfo uvc(const std::string& name, const Interface& of);
libkxsensor::pal::UsbDeviceInfo vendor(const std::string& name, const Interface& of);
libkxsensor::pal::HidDeviceInfo hid(const std::string& name, const Interface& of);

// The three interfaces of a time-of-flight camera (UVC 1, 3, 5, vendor 0, HID 7) named
// <prefix>.u1 ... <prefix>.h7.
libkxsensor::pal::KxPalDeviceInfoGroup tofInterfaces(const std::string& prefix, const std::string& uid,
                                                     uint16_t pid = 0x0668);
// Appends the lists of `more` to `group`.
void append(libkxsensor::pal::KxPalDeviceInfoGroup& group, const libkxsensor::pal::KxPalDeviceInfoGroup& more);

}  // namespace kxtest
