// One matched camera: its identity and the interface records that belong to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pal/UvcDeviceInfo.hpp"
#include "platform/pal/hid/HidDeviceInfo.hpp"
#include "platform/pal/usbvendor/UsbDeviceInfo.hpp"

namespace libkxsensor {

// Made by the family matchers and shared by the manager's list, device lists and the opened
// device, which works on its own copy. Two records are the same camera exactly when their uids
// are equal.
class DeviceInfo {
public:
    DeviceInfo() = default;
    DeviceInfo(std::vector<pal::UvcDeviceInfo> uvc, std::vector<pal::UsbDeviceInfo> usb)
        : uvcInfos(std::move(uvc)), usbInfos(std::move(usb)) {}
    virtual ~DeviceInfo() = default;

    virtual bool operator==(const DeviceInfo& other) const { return uid == other.uid; }

    int32_t pid = 0;
    int32_t vid = 0;
    std::string name;
    std::string firmwareVersion;
    std::string uid;
    std::string usbType;
    std::string serialNumber;
    std::vector<pal::UvcDeviceInfo> uvcInfos;
    std::vector<pal::UsbDeviceInfo> usbInfos;
    std::vector<pal::HidDeviceInfo> hidInfos;
};

}  // namespace libkxsensor
