// Writing a frame's capture metadata item with the camera clock's time stamps.
#include "kxemu/CaptureMetadataItem.hpp"

#include <algorithm>

#include "LittleEndian.hpp"

namespace kxemu {

void writeCaptureMetadataItem(const MetadataShape& shape, const FrameClock& clock, std::span<const uint8_t> payload,
                              std::vector<uint8_t>& item) {
    // Clears whatever an earlier frame left in the reused vector, so a payload shorter than the
    // shape's length is followed by zeros. A longer one is cut at that length.
    item.assign(kMetadataHeaderSize + shape.payloadLength, 0);
    putU32(&item[0], shape.itemId);
    // A shape may declare a size that differs from the real one; otherwise the item's full length
    // is written.
    putU32(&item[4], shape.declaredSize.value_or(static_cast<uint32_t>(item.size())));
    putU32(&item[8], clock.presentationTime);
    putU32(&item[12], clock.sourceClock);
    putU16(&item[16], clock.usbFrame);
    std::copy_n(payload.begin(), std::min<size_t>(payload.size(), shape.payloadLength),
                item.begin() + kMetadataHeaderSize);
}

}  // namespace kxemu
