#pragma once

// The capture metadata of a UVC sample as handed up with the frame.

#include <cstdint>
#include <optional>

#include "platform/winapi/com/ComPtr.hpp"
#include "platform/winapi/mf/Sample.hpp"

namespace libkxsensor::pal {

inline constexpr uint32_t kMaxMetadataPayload = 247;

// A frame's metadata as handed up: the camera's payload (its first four bytes overwritten by the
// end of the source clock reference) and the frame's presentation time.
struct CaptureMetadata {
    uint8_t size = 0;
    const uint8_t* payload = nullptr;
    uint64_t deviceTimeStamp = 0;
};

// Reads one raw metadata item in place: bytes 0-3 its id, 4-7 its size, 8-11 the presentation
// time, 12-17 the source clock reference, the payload from byte 40. Only an item with id 2 whose
// payload is 0 to 247 bytes and lies within the `length` bytes the buffer holds counts; its bytes
// 32-43 are rewritten into a 12-byte UVC payload header (length, flags 0, presentation time,
// source clock reference), which needs a buffer of at least 44 bytes (`capacity`). Anything
// else is no metadata; a bad payload length or an item beyond its buffer is logged at ERROR.
std::optional<CaptureMetadata> parseMetadataItem(uint8_t* item, uint32_t length, uint32_t capacity);

// The metadata of a sample, with its buffer kept locked until this goes.
class SampleMetadata {
public:
    explicit SampleMetadata(IMFSample* sample);
    ~SampleMetadata();
    SampleMetadata(const SampleMetadata&) = delete;
    SampleMetadata& operator=(const SampleMetadata&) = delete;

    // Size 0, null payload and time stamp 0 when the sample carries none.
    const CaptureMetadata& metadata() const { return metadata_; }

private:
    winapi::ComPtr<IMFMediaBuffer> buffer_;  // locked while held
    CaptureMetadata metadata_;
};

}  // namespace libkxsensor::pal
