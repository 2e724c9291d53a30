// Class-specific descriptor bytes as a device sends them, and the Windows names parsed for ids.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/libusb/EnumeratorLibusb.hpp"
#include "platform/libusb/UsbDeviceLibusb.hpp"

// Splits the input into packed descriptors, checks their lengths against it, then gives the same
// bytes as text to three id parsers whose results are dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<libkxsensor::pal::UsbDescriptor> descriptors;
    libkxsensor::pal::appendPackedDescriptors(data, static_cast<int>(size), descriptors);
    size_t total = 0;
    for (const auto& descriptor : descriptors) {
        // The length counts the descriptor's own length and type bytes, so 2 is the least.
        if (descriptor.data.size() != descriptor.length || descriptor.length < 2) {
            __builtin_trap();
        }
        total += descriptor.length;
    }
    // A smaller total passes, so leftover bytes are allowed: 3 from 4 input bytes is fine, 5
    // traps.
    if (total > size) {
        __builtin_trap();
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    libkxsensor::pal::getUsbHubId(text);
    libkxsensor::pal::getUidFromDevicePath(text);
    libkxsensor::pal::getUidFromInstanceId(text);
    return 0;
}
