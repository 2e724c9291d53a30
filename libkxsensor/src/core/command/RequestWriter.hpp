#pragma once

// Builds one command-protocol request in a protocol object's request buffer.

#include <cstddef>
#include <cstdint>

#include "core/command/WireFormat.hpp"

namespace libkxsensor {

// Builds one request in a protocol object's request buffer: the header first, then the
// payload field by field. The length word counts whole 16-bit words of the payload; an odd
// last byte is still sent.
class RequestWriter {
public:
    RequestWriter(uint8_t (&buffer)[wire::kBufferSize], wire::Opcode opcode, uint16_t requestId);

    RequestWriter& putU16(uint16_t value);
    RequestWriter& putU32(uint32_t value);
    // Throws std::length_error when the bytes would not fit the buffer.
    RequestWriter& putBytes(const void* data, size_t size);
    // Zero-fills the buffer after the request up to `size` bytes (at most the whole buffer), for
    // a transport that sends more than the request; the length stays.
    void zeroPadTo(size_t size);

    const uint8_t* bytes() const { return buffer_; }
    // Header plus the whole payload.
    uint16_t length() const { return static_cast<uint16_t>(size_); }
    uint16_t opcode() const;
    uint16_t requestId() const;

private:
    uint8_t* reserve(size_t size);

    uint8_t* buffer_;
    size_t size_;
};

}  // namespace libkxsensor
