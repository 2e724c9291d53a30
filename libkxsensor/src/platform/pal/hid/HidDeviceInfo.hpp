#pragma once

// The platform's record of one HID interface.

#include <cstdint>
#include <string>

namespace libkxsensor::pal {

// One enumerated HID interface of a camera.
struct HidDeviceInfo {
    std::string id;  // the USB backend's device id; how the factory finds the device again
    uint16_t vid = 0;
    uint16_t pid = 0;
    uint16_t mi = 0;
    std::string uid;   // may be empty
    std::string path;  // the same text as id
    std::string serial;
    uint32_t usbSpec = 0;
    std::string hubId;
};

}  // namespace libkxsensor::pal
