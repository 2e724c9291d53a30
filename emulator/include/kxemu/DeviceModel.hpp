#pragma once

#include <cstdint>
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
}  // namespace engine_error

struct DeviceReply {
    uint16_t errorCode = 0;
    std::vector<uint8_t> data;

    static DeviceReply refusal(uint16_t errorCode, const char* text);
};

// What the camera's depth processor keeps and what each request does to it. Properties answer
// get with (current, maximum, minimum, default, step) and refuse values outside [min, max].
// Registers read `value & mask` and write only the masked bits. Structured data 1037 is the
// device clock: a write of {tsp, rtt} sets it, a read gives {clock, last rtt}. Not thread-safe;
// the engine guards it.
class DeviceModel {
public:
    explicit DeviceModel(CommandState initial);

    DeviceReply carryOut(uint16_t opcode, std::span<const uint8_t> payload);

    CommandState& state() { return state_; }
    const CommandState& state() const { return state_; }
    DeviceClock& clock() { return clock_; }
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

    CommandState state_;
    DeviceClock clock_;
};

}  // namespace kxemu
