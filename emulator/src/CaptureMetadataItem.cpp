#include "kxemu/CaptureMetadataItem.hpp"

#include <algorithm>

namespace kxemu {

namespace {

void putU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace

void writeCaptureMetadataItem(const MetadataShape& shape, const FrameClock& clock, std::span<const uint8_t> payload,
                              std::vector<uint8_t>& item) {
    item.assign(kMetadataHeaderSize + shape.payloadLength, 0);
    putU32(&item[0], shape.itemId);
    putU32(&item[4], shape.declaredSize.value_or(static_cast<uint32_t>(item.size())));
    putU32(&item[8], clock.presentationTime);
    putU32(&item[12], clock.sourceClock);
    item[16] = static_cast<uint8_t>(clock.usbFrame);
    item[17] = static_cast<uint8_t>(clock.usbFrame >> 8);
    std::copy_n(payload.begin(), std::min<size_t>(payload.size(), shape.payloadLength),
                item.begin() + kMetadataHeaderSize);
}

}  // namespace kxemu
