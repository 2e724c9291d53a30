#pragma once

// The raw capture-metadata item a camera attaches to a frame: item id and size (little-endian
// u32 at 0 and 4), the frame's presentation time (u32 at 8) and source clock reference (u32
// clock at 12, u16 USB frame number at 16) as in a UVC payload header, zeros up to byte 40, then
// the camera's payload.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kxemu {

inline constexpr uint32_t kUsbVideoHeaderItemId = 2;
inline constexpr uint32_t kMetadataHeaderSize = 40;

// How the items of a function look; the defaults are what a sound camera sends.
struct MetadataShape {
    bool present = true;
    uint32_t itemId = kUsbVideoHeaderItemId;
    uint32_t payloadLength = 16;
    std::optional<uint32_t> declaredSize;  // the size field; 40 + payloadLength unless set
    std::optional<uint32_t> bufferLength;  // the buffer the host gets; the item's length unless set
};

struct FrameClock {
    uint32_t presentationTime = 0;
    uint32_t sourceClock = 0;
    uint16_t usbFrame = 0;
};

// Writes the item for one frame (40 + payloadLength bytes) into `item`, reusing its storage.
void writeCaptureMetadataItem(const MetadataShape& shape, const FrameClock& clock, std::span<const uint8_t> payload,
                              std::vector<uint8_t>& item);

}  // namespace kxemu
