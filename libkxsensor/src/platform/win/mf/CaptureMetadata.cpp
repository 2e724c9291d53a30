// Reading a sample's capture metadata item, bounded by the buffer it lies in.
#include "platform/win/mf/CaptureMetadata.hpp"

#include <cstring>

#include <glog/logging.h>

#include "common/LittleEndian.hpp"

namespace libkxsensor::pal {

namespace {

// Locates the raw metadata buffer attached to a camera sample, checks the item in it and rewrites
// its header in place. The SampleMetadata constructor goes from the sample's attributes to the
// nested attribute store, locks the buffer found there and hands its bytes to parseMetadataItem.
// The payload pointer in the result leads into that locked memory, so it must not outlive the
// SampleMetadata object.
constexpr uint32_t kUsbVideoHeaderId = 2;
constexpr uint32_t kPayloadOffset = 40;
constexpr uint32_t kHeaderEnd = 44;  // the rewritten header ends here

}  // namespace

std::optional<CaptureMetadata> parseMetadataItem(uint8_t* item, uint32_t length, uint32_t capacity) {
    if (item == nullptr || length < 8 || capacity < length) {
        return std::nullopt;
    }
    if (readU32(item) != kUsbVideoHeaderId) {
        return std::nullopt;
    }
    const uint32_t itemSize = readU32(item + 4);
    // Sizes under 40 wrap in the unsigned subtraction and turn negative in the cast: 39 gives -1
    // and is refused, 287 gives 247 and passes.
    const auto payloadLength = static_cast<int32_t>(itemSize - kPayloadOffset);
    if (payloadLength < 0 || payloadLength > static_cast<int32_t>(kMaxMetadataPayload)) {
        LOG(ERROR) << "Invalid metadata payload, length" << payloadLength << ", expected [0-" << kMaxMetadataPayload
                   << "]";
        return std::nullopt;
    }
    // The item size is at least 40 here, so the capacity test matters for items of 40 to 43 bytes,
    // whose rewritten header ends beyond them.
    if (itemSize > length || capacity < kHeaderEnd) {
        LOG(ERROR) << "Metadata item of " << itemSize << " bytes does not fit its buffer of " << length << " bytes";
        return std::nullopt;
    }
    // Source bytes 8-17 and target bytes 32-43 do not overlap, so parsing the same item again
    // gives the same result.
    std::memmove(item + 34, item + 8, 8);
    std::memmove(item + 42, item + 16, 2);
    item[32] = static_cast<uint8_t>(payloadLength);
    item[33] = 0;
    return CaptureMetadata{static_cast<uint8_t>(payloadLength), item + kPayloadOffset, readU32(item + 34)};
}

SampleMetadata::SampleMetadata(IMFSample* sample) {
    winapi::ComPtr<IMFAttributes> attributes;
    if (sample == nullptr || FAILED(sample->QueryInterface(
                                 IMFAttributes::iid, reinterpret_cast<void**>(attributes.ReleaseAndGetAddressOf())))) {
        return;
    }
    winapi::ComPtr<IUnknown> unknown;
    if (FAILED(attributes->GetUnknown(MFSampleExtension_CaptureMetadata, IUnknown::iid,
                                      reinterpret_cast<void**>(unknown.ReleaseAndGetAddressOf())))) {
        return;
    }
    winapi::ComPtr<IMFAttributes> items;
    if (!unknown || FAILED(unknown.As(&items)) || !items) {
        return;
    }
    winapi::ComPtr<IMFMediaBuffer> buffer;
    if (FAILED(items->GetUnknown(MF_CAPTURE_METADATA_FRAME_RAWSTREAM, IMFMediaBuffer::iid,
                                 reinterpret_cast<void**>(buffer.ReleaseAndGetAddressOf()))) ||
        !buffer) {
        return;
    }
    BYTE* bytes = nullptr;
    DWORD maxLength = 0;
    DWORD currentLength = 0;
    if (FAILED(buffer->Lock(&bytes, &maxLength, &currentLength))) {
        return;
    }
    // Stored after Lock succeeded and before parsing, so the destructor unlocks a locked buffer
    // even when its item was refused.
    buffer_ = std::move(buffer);
    if (auto parsed = parseMetadataItem(bytes, currentLength, maxLength)) {
        metadata_ = *parsed;
    }
}

SampleMetadata::~SampleMetadata() {
    if (buffer_) {
        buffer_->Unlock();
    }
}

}  // namespace libkxsensor::pal
