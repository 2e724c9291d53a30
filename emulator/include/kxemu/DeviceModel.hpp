#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "kxemu/CommandState.hpp"
#include "kxemu/DeviceClock.hpp"

namespace kxemu {

// Error codes the device answers with; each refusal carries a short NUL-terminated text.
namespace engine_error {
inline constexpr uint16_t kBadRequest = 0x8000;         // "bad request length"
inline constexpr uint16_t kUnsupportedOpcode = 0x8001;  // "unsupported opcode"
inline constexpr uint16_t kUnsupportedId = 0x8002;      // "unsupported property", "unsupported data"
inline constexpr uint16_t kOutOfRange = 0x8003;         // "value out of range"
inline constexpr uint16_t kBadDataSize = 0x8004;        // "bad data size"
inline constexpr uint16_t kNoSession = 0x8005;          // "no raw-data session"
inline constexpr uint16_t kBadOffset = 0x8006;          // "bad offset"
inline constexpr uint16_t kIncomplete = 0x8007;         // "raw data incomplete"
inline constexpr uint16_t kWriteProtected = 0x8008;     // "flash write protected"
inline constexpr uint16_t kFlashFailure = 0x8009;       // "flash failure" (scripted)
}  // namespace engine_error

struct DeviceReply {
    uint16_t errorCode = 0;
    std::vector<uint8_t> data;

    static DeviceReply refusal(uint16_t errorCode, const char* text);
};

// What the camera's depth processor keeps and what each request does to it. Properties answer
// get with (current, maximum, minimum, default, step) and refuse values outside [min, max].
// Registers read `value & mask` and write only the masked bits. Structured data 1037 is the
// device clock: a write of {tsp, rtt} sets it, a read gives {clock, last rtt}. Raw-data blocks
// are read and written in sessions, one per id and direction, opened by an init request and
// closed by a finish; sessions of several ids survive any requests between their chunks. A
// write session takes its chunks in order (one pad byte past an odd end is allowed) and stores
// the block at its finish only when every byte arrived. Flash erases to 0xFF, programs with AND
// and reads whole words; every range must lie inside it. Not thread-safe; the engine guards it.
class DeviceModel {
public:
    explicit DeviceModel(CommandState initial);

    DeviceReply carryOut(uint16_t opcode, std::span<const uint8_t> payload);

    CommandState& state() { return state_; }
    const CommandState& state() const { return state_; }
    const DeviceClock& clock() const { return clock_; }

private:
    DeviceReply getProperty(std::span<const uint8_t> payload) const;
    DeviceReply setProperty(std::span<const uint8_t> payload);
    DeviceReply getStructuredData(std::span<const uint8_t> payload) const;
    DeviceReply setStructuredData(std::span<const uint8_t> payload);
    DeviceReply readAhb(std::span<const uint8_t> payload) const;
    DeviceReply writeAhb(std::span<const uint8_t> payload);
    DeviceReply readI2c(std::span<const uint8_t> payload) const;
    DeviceReply writeI2c(std::span<const uint8_t> payload);
    DeviceReply rawDataReadInit(std::span<const uint8_t> payload);
    DeviceReply rawDataReadChunk(std::span<const uint8_t> payload) const;
    DeviceReply rawDataReadFinish(std::span<const uint8_t> payload);
    DeviceReply rawDataWriteInit(std::span<const uint8_t> payload);
    DeviceReply rawDataWriteChunk(std::span<const uint8_t> payload);
    DeviceReply rawDataWriteFinish(std::span<const uint8_t> payload);
    DeviceReply eraseFlash(std::span<const uint8_t> payload);
    DeviceReply writeFlash(std::span<const uint8_t> payload);
    DeviceReply readFlash(std::span<const uint8_t> payload) const;
    bool flashWritable() const;

    struct WriteSession {
        uint32_t total = 0;
        std::vector<uint8_t> bytes;  // received so far, in order
    };

    CommandState state_;
    DeviceClock clock_;
    std::map<uint32_t, uint32_t> readSessions_;  // id -> total size
    std::map<uint32_t, WriteSession> writeSessions_;
};

}  // namespace kxemu
