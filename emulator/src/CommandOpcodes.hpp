#pragma once

// The emulator's own list of the command protocol's opcodes.

#include <cstdint>

namespace kxemu {

// The requests of the command protocol the camera carries out.
enum Opcode : uint16_t {
    kGetProperty = 1,
    kSetProperty = 2,
    kGetStructuredData = 3,
    kSetStructuredData = 4,
    kReadAhb = 8,
    kWriteAhb = 9,
    kReadI2c = 10,
    kWriteI2c = 11,
    kEraseFlash = 13,
    kWriteFlash = 14,
    kRawDataReadInit = 17,
    kRawDataReadChunk = 18,
    kRawDataReadFinish = 19,
    kRawDataWriteInit = 20,
    kRawDataWriteChunk = 21,
    kRawDataWriteFinish = 22,
    kReadFlash = 25,
};

}  // namespace kxemu
