#pragma once

// Records of the transfers and exchanges the emulated camera saw, for assertions.

#include <chrono>
#include <cstdint>
#include <vector>

namespace kxemu {

enum class Transport { ExtensionUnit, ControlTransfer };

enum class TransferKind { ControlOut, ControlIn, ExtensionSet, ExtensionGet };

// One transfer as the device saw it: the bytes the host sent (OUT, SET) or received (IN, GET).
struct TransferRecord {
    TransferKind kind = TransferKind::ControlOut;
    uint8_t selector = 0;  // extension-unit control; 0 for control transfers
    std::vector<uint8_t> bytes;
    bool stalled = false;
    std::chrono::steady_clock::time_point time;
};

// One request the device parsed and the reply it built (faults applied, junk included).
struct ExchangeRecord {
    Transport via = Transport::ControlTransfer;
    uint16_t opcode = 0;
    uint16_t requestId = 0;
    std::vector<uint8_t> payload;  // as far as the length word counts
    std::vector<uint8_t> reply;    // empty when the request transfer stalled
    std::chrono::steady_clock::time_point time;
};

}  // namespace kxemu
