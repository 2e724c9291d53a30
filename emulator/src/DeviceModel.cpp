// The emulated depth processor carrying out each request: properties, data, registers, flash.
#include "kxemu/DeviceModel.hpp"

#include <cstring>
#include <utility>

#include "CommandOpcodes.hpp"
#include "DeviceModelParts.hpp"
#include "LittleEndian.hpp"

namespace kxemu {

namespace {

// Two 64-bit values, tsp and then rtt.
constexpr size_t kDeviceTimeRecordSize = 16;

// Takes the bits set in the mask from value and keeps the rest of old. With old 0xFF00, value
// 0x00AA and mask 0x00F0 the result is 0xFFA0.
uint32_t merge(uint32_t old, uint32_t value, uint32_t mask) { return (old & ~mask) | (value & mask); }

}  // namespace

// The reply data is the text with a closing zero, so a text of 10 characters gives 11 bytes.
DeviceReply DeviceReply::refusal(uint16_t errorCode, const char* text) {
    DeviceReply reply{errorCode, std::vector<uint8_t>(text, text + std::strlen(text))};
    reply.data.push_back(0);
    return reply;
}

DeviceModel::DeviceModel(CommandState initial) : state_(std::move(initial)) {}

// Passes the payload on unread, so each handler checks its own length. An unknown opcode gets a
// refusal reply and changes nothing.
DeviceReply DeviceModel::carryOut(uint16_t opcode, std::span<const uint8_t> payload) {
    switch (opcode) {
    case kGetProperty: return getProperty(payload);
    case kSetProperty: return setProperty(payload);
    case kGetStructuredData: return getStructuredData(payload);
    case kSetStructuredData: return setStructuredData(payload);
    case kReadAhb: return readAhb(payload);
    case kWriteAhb: return writeAhb(payload);
    case kReadI2c: return readI2c(payload);
    case kWriteI2c: return writeI2c(payload);
    case kRawDataReadInit: return rawDataReadInit(payload);
    case kRawDataReadChunk: return rawDataReadChunk(payload);
    case kRawDataReadFinish: return rawDataReadFinish(payload);
    case kRawDataWriteInit: return rawDataWriteInit(payload);
    case kRawDataWriteChunk: return rawDataWriteChunk(payload);
    case kRawDataWriteFinish: return rawDataWriteFinish(payload);
    case kEraseFlash: return eraseFlash(payload);
    case kWriteFlash: return writeFlash(payload);
    case kReadFlash: return readFlash(payload);
    default: return DeviceReply::refusal(engine_error::kUnsupportedOpcode, "unsupported opcode");
    }
}

DeviceReply DeviceModel::getProperty(std::span<const uint8_t> payload) const {
    PayloadReader in(payload);
    const uint32_t id = in.u32();
    if (!in.ok()) {
        return badRequest();
    }
    const auto it = state_.properties.find(id);
    if (it == state_.properties.end()) {
        return DeviceReply::refusal(engine_error::kUnsupportedId, "unsupported property");
    }
    const PropertyValue& p = it->second;
    // The reply order is current, max, min, default, step, which is not the order in which
    // PropertyValue is filled elsewhere. Clients read these by position.
    return valueReply({static_cast<uint32_t>(p.current), static_cast<uint32_t>(p.max), static_cast<uint32_t>(p.min),
                       static_cast<uint32_t>(p.def), static_cast<uint32_t>(p.step)});
}

DeviceReply DeviceModel::setProperty(std::span<const uint8_t> payload) {
    PayloadReader in(payload);
    const uint32_t id = in.u32();
    // The value arrives as an unsigned word and is read as signed, so 0xFFFFFFFF means -1 in the
    // range check.
    const auto value = static_cast<int32_t>(in.u32());
    if (!in.ok()) {
        return badRequest();
    }
    const auto it = state_.properties.find(id);
    if (it == state_.properties.end()) {
        return DeviceReply::refusal(engine_error::kUnsupportedId, "unsupported property");
    }
    // Both limits are allowed values. The check comes before the store, so a refused request
    // leaves the current value as it was.
    if (value < it->second.min || value > it->second.max) {
        return DeviceReply::refusal(engine_error::kOutOfRange, "value out of range");
    }
    it->second.current = value;
    return DeviceReply{};
}

DeviceReply DeviceModel::getStructuredData(std::span<const uint8_t> payload) const {
    PayloadReader in(payload);
    const uint32_t id = in.u32();
    if (!in.ok()) {
        return badRequest();
    }
    // The time is worked out from the clock at each request and not kept in the map, so this id
    // has to be handled before the lookup.
    if (id == kDeviceTimeId) {
        DeviceReply reply;
        const DeviceClock::Reading now = clock_.read();
        appendU64(reply.data, now.tsp);
        appendU64(reply.data, now.rtt);
        return reply;
    }
    const auto it = state_.structuredData.find(id);
    if (it == state_.structuredData.end()) {
        return DeviceReply::refusal(engine_error::kUnsupportedId, "unsupported data");
    }
    return DeviceReply{0, it->second};
}

DeviceReply DeviceModel::setStructuredData(std::span<const uint8_t> payload) {
    PayloadReader in(payload);
    const uint32_t id = in.u32();
    if (!in.ok()) {
        return badRequest();
    }
    // What follows the id is the new record, so the id must be read first.
    const std::span<const uint8_t> data = in.rest();
    if (id == kDeviceTimeId) {
        // The size is checked before the two 8-byte reads below, which would otherwise run past a
        // short payload.
        if (data.size() != kDeviceTimeRecordSize) {
            return DeviceReply::refusal(engine_error::kBadDataSize, "bad data size");
        }
        clock_.set(getU64(data.data()), getU64(data.data() + 8));
        return DeviceReply{};
    }
    // Only records that already exist can be set; an unknown id is refused and not created. The
    // new data replaces the whole record, so its length may change.
    const auto it = state_.structuredData.find(id);
    if (it == state_.structuredData.end()) {
        return DeviceReply::refusal(engine_error::kUnsupportedId, "unsupported data");
    }
    it->second.assign(data.begin(), data.end());
    return DeviceReply{};
}

DeviceReply DeviceModel::readAhb(std::span<const uint8_t> payload) const {
    PayloadReader in(payload);
    const uint32_t reg = in.u32();
    const uint32_t mask = in.u32();
    if (!in.ok()) {
        return badRequest();
    }
    // A register never written reads as zero, and reading it adds no entry to the map. The mask is
    // applied to the reply only.
    const auto it = state_.ahbRegisters.find(reg);
    return valueReply({(it == state_.ahbRegisters.end() ? 0 : it->second) & mask});
}

DeviceReply DeviceModel::writeAhb(std::span<const uint8_t> payload) {
    PayloadReader in(payload);
    const uint32_t reg = in.u32();
    const uint32_t value = in.u32();
    const uint32_t mask = in.u32();
    if (!in.ok()) {
        return badRequest();
    }
    // The first write to a register creates it as zero, so bits outside the mask start at zero.
    // Writing 0xFF with mask 0x0F to a new register stores 0x0F.
    uint32_t& stored = state_.ahbRegisters[reg];
    stored = merge(stored, value, mask);
    return DeviceReply{};
}

DeviceReply DeviceModel::readI2c(std::span<const uint8_t> payload) const {
    PayloadReader in(payload);
    const uint32_t moduleId = in.u32();
    const uint32_t reg = in.u32();
    const uint32_t mask = in.u32();
    if (!in.ok()) {
        return badRequest();
    }
    // The key is the module and register together, so the same register number on two modules
    // holds two separate values.
    const auto it = state_.i2cRegisters.find({moduleId, reg});
    return valueReply({(it == state_.i2cRegisters.end() ? 0 : it->second) & mask});
}

DeviceReply DeviceModel::writeI2c(std::span<const uint8_t> payload) {
    PayloadReader in(payload);
    const uint32_t moduleId = in.u32();
    const uint32_t reg = in.u32();
    // The value comes before the mask, as in writeAhb. Both are plain 32-bit words, so swapping
    // the two reads would go unnoticed by the length check.
    const uint32_t value = in.u32();
    const uint32_t mask = in.u32();
    if (!in.ok()) {
        return badRequest();
    }
    uint32_t& stored = state_.i2cRegisters[{moduleId, reg}];
    stored = merge(stored, value, mask);
    return DeviceReply{};
}

}  // namespace kxemu
