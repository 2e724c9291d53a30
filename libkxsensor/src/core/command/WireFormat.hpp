#pragma once

// Byte layout of the command protocol spoken with the camera's depth processor. All fields
// are little-endian. A request is an 8-byte header (magic, payload length in 16-bit words,
// opcode, request id) and a payload; a response is a 10-byte header (magic, length in words of
// the error code and data, opcode, request id, error code) and data.

#include <cstddef>
#include <cstdint>

#include "common/LittleEndian.hpp"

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

}  // namespace libkxsensor::wire
