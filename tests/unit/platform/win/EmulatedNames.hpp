#pragma once

// What DeviceNames gives for an emulated camera's USB device: the values every platform
// query must agree with.

#include <algorithm>
#include <cctype>
#include <string>

#include "kxemu/CameraDescription.hpp"
#include "platform/devicenames/DeviceNames.hpp"

namespace libkxsensor::pal::expectedNames {

inline std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

inline std::string uidOf(const kxemu::UsbDeviceDescription& device) {
    return devicenames::compositeUid(device.vid, device.pid,
                                     devicenames::deviceInstancePart(device.location, device.serial));
}

// The instance part of the hub the device hangs on (emulated hubs have no serial).
inline std::string hubIdOf(const kxemu::UsbDeviceDescription& device) {
    return lowerCase(devicenames::deviceInstancePart(device.location.parent(), ""));
}

}  // namespace libkxsensor::pal::expectedNames
