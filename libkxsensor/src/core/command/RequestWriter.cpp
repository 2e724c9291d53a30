// Appending little-endian fields and bytes to a request, within its buffer.
#include "core/command/RequestWriter.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace libkxsensor {

RequestWriter::RequestWriter(uint8_t (&buffer)[wire::kBufferSize], wire::Opcode opcode, uint16_t requestId)
    : buffer_(buffer), size_(wire::kRequestHeaderSize) {
    writeU16(buffer_, wire::kRequestMagic);
    writeU16(buffer_ + 2, 0);
    writeU16(buffer_ + 4, static_cast<uint16_t>(opcode));
    writeU16(buffer_ + 6, requestId);
}

uint8_t* RequestWriter::reserve(size_t size) {
    if (size > wire::kBufferSize - size_) {
        throw std::length_error("request does not fit the request buffer");
    }
    uint8_t* field = buffer_ + size_;
    size_ += size;
    writeU16(buffer_ + 2, static_cast<uint16_t>((size_ - wire::kRequestHeaderSize) / 2));
    return field;
}

RequestWriter& RequestWriter::putU16(uint16_t value) {
    writeU16(reserve(2), value);
    return *this;
}

RequestWriter& RequestWriter::putU32(uint32_t value) {
    writeU32(reserve(4), value);
    return *this;
}

RequestWriter& RequestWriter::putBytes(const void* data, size_t size) {
    uint8_t* field = reserve(size);
    if (size > 0) {
        std::memcpy(field, data, size);
    }
    return *this;
}

void RequestWriter::zeroPadTo(size_t size) {
    const size_t end = std::min(size, wire::kBufferSize);
    if (end > size_) {
        std::memset(buffer_ + size_, 0, end - size_);
    }
}

uint16_t RequestWriter::opcode() const { return readU16(buffer_ + 4); }

uint16_t RequestWriter::requestId() const { return readU16(buffer_ + 6); }

}  // namespace libkxsensor
