#pragma once

// The platform's record of one vendor-specific interface.

#include <cstdint>
#include <string>

namespace libkxsensor::pal {

// One enumerated vendor-specific interface of a camera.
struct UsbDeviceInfo {
    std::string id;  // the USB backend's device id; how the factory finds the device again
    uint16_t vid = 0;
    uint16_t pid = 0;
    uint16_t mi = 0;
    std::string uid;   // never empty in a listed record
    std::string path;  // the same text as id
    std::string serial;
    std::string hubId;
    uint32_t usbSpec = 0;
};

}  // namespace libkxsensor::pal
