#pragma once

// Standard and class descriptors of the emulated USB devices, as a device sends them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kxemu/CameraDescription.hpp"

namespace kxemu::usb {

using Bytes = std::vector<uint8_t>;

// The descriptors one USB device answers with.
struct DeviceDescriptors {
    Bytes device;
    Bytes configuration;               // with its interfaces, endpoints and class descriptors
    Bytes hidReport;                   // empty without a HID interface
    std::vector<std::string> strings;  // index 1 upwards: manufacturer, product, serial
};

DeviceDescriptors cameraDescriptors(const UsbDeviceDescription& device, const std::string& product);
DeviceDescriptors hubDescriptors(uint16_t vid, uint16_t pid, uint16_t bcdUsb);

// String descriptor 0 (the language list) for index 0, else the UTF-16LE text; none for an
// index without a string.
std::optional<Bytes> stringDescriptor(const DeviceDescriptors& descriptors, uint8_t index);

inline constexpr uint8_t kSerialStringIndex = 3;

}  // namespace kxemu::usb
