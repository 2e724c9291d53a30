// A device's answers to the two serial-number string descriptor requests: the length byte, then
// the descriptor, each answer of any length the input chooses up to what was asked (or an error).
// The serial holds only bytes received past the header, none of them zero.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.hpp"

#include "platform/libusb/EnumeratorLibusb.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    int requests = 0;
    int received = 0;  // by the last request
    const std::string serial = libkxsensor::pal::readSerialDescriptor([&](uint8_t* buffer, uint16_t length) {
        ++requests;
        const uint8_t answer = input.byte();
        if (answer >= 0xF0) {
            return -static_cast<int>(answer - 0xEF);  // LIBUSB_ERROR_IO and on
        }
        // The whole buffer offered is written, past what is received with bytes that must not
        // show in the serial.
        std::memset(buffer, 'X', length);
        const std::vector<uint8_t> bytes = input.bytes(std::min<size_t>(answer, length));
        if (!bytes.empty()) {
            std::memcpy(buffer, bytes.data(), bytes.size());
        }
        received = static_cast<int>(bytes.size());
        return received;
    });
    if (requests > 2 || serial.size() + 2 > static_cast<size_t>(std::max(received, 2)) ||
        serial.find('\0') != std::string::npos) {
        __builtin_trap();
    }
    return 0;
}
