// Fuzzes the capture metadata parser with items in buffers of varying room.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win/mf/CaptureMetadata.hpp"

// Input: one byte of extra room the buffer has beyond the item, then the item's bytes. The
// buffer is exactly that large, so any access outside it is caught; the payload handed up must
// lie inside the item.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const size_t room = data[0] % 64;
    const size_t length = size - 1;
    std::vector<uint8_t> buffer(length + room);
    std::copy(data + 1, data + size, buffer.begin());
    const auto metadata = libkxsensor::pal::parseMetadataItem(buffer.data(), static_cast<uint32_t>(length),
                                                              static_cast<uint32_t>(buffer.size()));
    if (metadata && (metadata->payload < buffer.data() || metadata->payload + metadata->size > buffer.data() + length ||
                     metadata->size > libkxsensor::pal::kMaxMetadataPayload)) {
        __builtin_trap();
    }
    return 0;
}
