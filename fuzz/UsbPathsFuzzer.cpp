// Device paths, instance ids and hub port paths as the system reports them, through every reader.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/UsbPaths.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint16_t vid = 0;
    uint16_t pid = 0;
    uint16_t mi = 0;
    std::string uid;
    std::string other;
    libkxsensor::pal::parseUsbPathMultipleInterface(vid, pid, mi, uid, text, other);
    libkxsensor::pal::parseUsbPathSingleInterface(vid, pid, other, text);
    libkxsensor::pal::parseDeviceId(vid, pid, mi, uid, text);
    libkxsensor::pal::getHubIdFromPath(text, other);
    return 0;
}
