// The stand-in's reusable sample: the frame's buffer, the metadata item and its attributes.
#include "platform/winapi/mf/PooledSample.hpp"

#include <algorithm>
#include <cstring>

namespace winapi {

// Sharing the vector keeps the frame's bytes alive while this sample points at them. A null frame
// gives a null pointer and length 0.
void PooledSample::FrameBuffer::hold(std::shared_ptr<const std::vector<BYTE>> bytes) {
    bytes_ = std::move(bytes);
    // The bytes are never written: the frame is shared read-only with whoever holds it.
    BYTE* data = bytes_ ? const_cast<BYTE*>(bytes_->data()) : nullptr;
    const DWORD length = bytes_ ? static_cast<DWORD>(bytes_->size()) : 0;
    setMemory(data, length, length);
}

void PooledSample::MetadataBuffer::copy(std::span<const BYTE> item, DWORD length) {
    // Room beyond the item, as capture buffers have.
    constexpr DWORD kMinimumCapacity = 320;
    // A length of 100 gives a capacity of 320, a length of 500 one of 500. The vector only grows,
    // so later items that fit reuse it.
    const DWORD capacity = std::max(length, kMinimumCapacity);
    if (bytes_.size() < capacity) {
        bytes_.resize(capacity);
    }
    // Clears what an earlier, longer item left behind. `length` need not match the item: 40 bytes
    // with a length of 64 end in 24 zeros, and with a length of 16 only the first 16 are copied.
    std::fill(bytes_.begin(), bytes_.end(), BYTE{0});
    std::memcpy(bytes_.data(), item.data(), std::min<size_t>(item.size(), length));
    // Must follow the resize, which may have moved the bytes.
    setMemory(bytes_.data(), capacity, length);
}

HRESULT PooledSample::MetadataAttributes::GetUnknown(REFGUID key, REFIID iid, LPVOID* object) {
    if (key == MF_CAPTURE_METADATA_FRAME_RAWSTREAM) {
        return buffer_.QueryInterface(iid, object);
    }
    return AttributesImpl::GetUnknown(key, iid, object);
}

PooledSample::PooledSample() = default;

void PooledSample::fill(const CapturedSample& captured) {
    hasFrame_ = captured.frame != nullptr;
    frame_.hold(captured.frame);
    hasMetadata_ = !captured.metadata.empty();
    // Without metadata the old bytes stay in the buffer, but GetUnknown then answers
    // MF_E_ATTRIBUTENOTFOUND, so they can't be reached through the sample.
    if (hasMetadata_) {
        const DWORD length = captured.metadataBufferLength.value_or(static_cast<DWORD>(captured.metadata.size()));
        metadataBuffer_.copy(captured.metadata, length);
    }
}

HRESULT PooledSample::GetUnknown(REFGUID key, REFIID iid, LPVOID* object) {
    if (key == MFSampleExtension_CaptureMetadata) {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        return hasMetadata_ ? metadata_.QueryInterface(iid, object) : MF_E_ATTRIBUTENOTFOUND;
    }
    return AttributesImpl::GetUnknown(key, iid, object);
}

HRESULT PooledSample::GetBufferByIndex(DWORD index, IMFMediaBuffer** buffer) {
    if (buffer == nullptr) {
        return E_POINTER;
    }
    *buffer = nullptr;
    // A sample has at most one buffer, so index 0 is the only valid one, and only with a frame.
    if (!hasFrame_ || index != 0) {
        return E_INVALIDARG;
    }
    return frame_.QueryInterface(IMFMediaBuffer::iid, reinterpret_cast<void**>(buffer));
}

}  // namespace winapi
