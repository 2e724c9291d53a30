#pragma once

// Byte layout of the command protocol spoken with the camera's depth processor. All fields
// are little-endian. A request is an 8-byte header (magic, payload length in 16-bit words,
// opcode, request id) and a payload; a response is a 10-byte header (magic, length in words of
// the error code and data, opcode, request id, error code) and data.

#include <cstddef>
#include <cstdint>

namespace libkxsensor::wire {

inline constexpr size_t kBufferSize = 1024;  // request and response buffers of a protocol object

inline constexpr uint16_t kRequestMagic = 0x4D47;   // "GM" on the wire
inline constexpr uint16_t kResponseMagic = 0x4252;  // "RB" on the wire
inline constexpr size_t kRequestHeaderSize = 8;
inline constexpr size_t kResponseHeaderSize = 10;

enum class Opcode : uint16_t {
    GetProperty = 1,
    SetProperty = 2,
    GetStructuredData = 3,
    SetStructuredData = 4,
    ReadAhb = 8,
    WriteAhb = 9,
    ReadI2c = 10,
    WriteI2c = 11,
    EraseFlash = 13,
    WriteFlashChunk = 14,
    RawDataReadInit = 17,
    RawDataReadChunk = 18,
    RawDataReadFinish = 19,
    RawDataWriteInit = 20,
    RawDataWriteChunk = 21,
    RawDataWriteFinish = 22,
    ReadFlashChunk = 25,
};

// Device error codes: 0 success, 1..0x7FFF warning, 0x8000..0xFFFE error, 0xFFFF unknown.
inline constexpr uint16_t kFirstErrorCode = 0x8000;
inline constexpr uint16_t kUnknownErrorCode = 0xFFFF;
// A device busy with something else answers this code; the exchange is tried again.
inline constexpr uint16_t kRetryErrorCode = 3;

inline uint16_t readU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t readU64(const uint8_t* p) {
    return static_cast<uint64_t>(readU32(p)) | (static_cast<uint64_t>(readU32(p + 4)) << 32);
}

inline void writeU16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline void writeU32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline void writeU64(uint8_t* p, uint64_t value) {
    writeU32(p, static_cast<uint32_t>(value));
    writeU32(p + 4, static_cast<uint32_t>(value >> 32));
}

}  // namespace libkxsensor::wire
