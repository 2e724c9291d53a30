#pragma once

// One scripted misbehaviour of the emulated command protocol.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kxemu {

// One scripted misbehaviour of the protocol engine. It applies to the next `times` exchanges
// (of `opcode` only, when given; of requests whose payload opens with `dataId`, when given)
// after letting `skip` of them pass; fields left at their defaults behave normally.
struct ProtocolFault {
    std::optional<uint16_t> opcode;
    std::optional<uint32_t> dataId;  // the property, data or block id the request names
    unsigned times = 1;
    unsigned skip = 0;

    // The transfer carrying the request stalls; the device never sees the request.
    bool stallRequest = false;
    // The n-th transfer of the reply (from 0: IN for control transfers, GET for the unit) stalls.
    std::optional<unsigned> stallReply;

    bool noMagic = false;             // the reply's magic is spoiled
    std::vector<uint8_t> junkBefore;  // bytes sent ahead of the reply
    uint16_t idOffset = 0;            // added to the echoed request id
    uint16_t opcodeOffset = 0;        // added to the echoed opcode
    // The device refuses with this code and text (the request is not carried out).
    std::optional<uint16_t> errorCode;
    std::string errorText;
    std::optional<std::vector<uint8_t>> data;  // replaces the reply's data
    std::optional<uint16_t> lengthWords;       // replaces the announced length word
    std::optional<uint32_t> flipDataBit;       // this bit of the reply's data is inverted (bit 0: lowest of byte 0)
    std::chrono::microseconds delay{0};        // added to this exchange
};

}  // namespace kxemu
