// Raw-data sessions and flash of the device model.

#include <algorithm>

#include "DeviceModelParts.hpp"
#include "kxemu/DeviceModel.hpp"

namespace kxemu {

namespace {

constexpr uint32_t kWriteProtectionProperty = 0;

DeviceReply noSession() { return DeviceReply::refusal(engine_error::kNoSession, "no raw-data session"); }

DeviceReply outOfRange() { return DeviceReply::refusal(engine_error::kOutOfRange, "value out of range"); }

bool insideFlash(const std::vector<uint8_t>& flash, uint64_t offset, uint64_t size) {
    return offset <= flash.size() && size <= flash.size() - offset;
}

}  // namespace

DeviceReply DeviceModel::rawDataReadInit(std::span<const uint8_t> payload) {
    PayloadReader in(payload);
    const uint32_t id = in.u32();
    if (!in.ok()) {
        return badRequest();
    }
    const auto it = state_.rawData.find(id);
    if (it == state_.rawData.end()) {
        return DeviceReply::refusal(engine_error::kUnsupportedId, "unsupported data");
    }
    const auto total = static_cast<uint32_t>(it->second.size());
    readSessions_[id] = total;
    return valueReply({total});
}

DeviceReply DeviceModel::rawDataReadChunk(std::span<const uint8_t> payload) const {
    PayloadReader in(payload);
    const uint32_t id = in.u32();
    const uint32_t offset = in.u32();
    const uint32_t length = in.u32();
    if (!in.ok()) {
        return badRequest();
    }
    const auto session = readSessions_.find(id);
    if (session == readSessions_.end()) {
        return noSession();
    }
    const std::vector<uint8_t>& block = state_.rawData.at(id);
    if (static_cast<uint64_t>(offset) + length > session->second || session->second != block.size()) {
        return outOfRange();
    }
    return DeviceReply{0, std::vector<uint8_t>(block.begin() + offset, block.begin() + offset + length)};
}

DeviceReply DeviceModel::rawDataReadFinish(std::span<const uint8_t> payload) {
    PayloadReader in(payload);
    const uint32_t id = in.u32();
    if (!in.ok()) {
        return badRequest();
    }
    return readSessions_.erase(id) == 1 ? DeviceReply{} : noSession();
}

DeviceReply DeviceModel::rawDataWriteInit(std::span<const uint8_t> payload) {
    PayloadReader in(payload);
    const uint32_t id = in.u32();
    const uint32_t total = in.u32();
    if (!in.ok()) {
        return badRequest();
    }
    writeSessions_[id] = WriteSession{total, {}};
    return DeviceReply{};
}

DeviceReply DeviceModel::rawDataWriteChunk(std::span<const uint8_t> payload) {
    PayloadReader in(payload);
    const uint32_t id = in.u32();
    const uint32_t offset = in.u32();
    if (!in.ok()) {
        return badRequest();
    }
    const auto it = writeSessions_.find(id);
    if (it == writeSessions_.end()) {
        return noSession();
    }
    WriteSession& session = it->second;
    if (offset != session.bytes.size()) {
        return DeviceReply::refusal(engine_error::kBadOffset, "bad offset");
    }
    std::span<const uint8_t> bytes = in.rest();
    const uint64_t end = static_cast<uint64_t>(offset) + bytes.size();
    if (end > session.total) {
        // Only the pad byte of an odd last chunk may reach past the end.
        if (end != static_cast<uint64_t>(session.total) + 1 || (session.total - offset) % 2 == 0) {
            return outOfRange();
        }
        bytes = bytes.first(bytes.size() - 1);
    }
    session.bytes.insert(session.bytes.end(), bytes.begin(), bytes.end());
    return DeviceReply{};
}

DeviceReply DeviceModel::rawDataWriteFinish(std::span<const uint8_t> payload) {
    PayloadReader in(payload);
    const uint32_t id = in.u32();
    if (!in.ok()) {
        return badRequest();
    }
    const auto it = writeSessions_.find(id);
    if (it == writeSessions_.end()) {
        return noSession();
    }
    WriteSession session = std::move(it->second);
    writeSessions_.erase(it);
    if (session.bytes.size() != session.total) {
        return DeviceReply::refusal(engine_error::kIncomplete, "raw data incomplete");
    }
    state_.rawData[id] = std::move(session.bytes);
    return DeviceReply{};
}

bool DeviceModel::flashWritable() const {
    const auto it = state_.properties.find(kWriteProtectionProperty);
    return it == state_.properties.end() || it->second.current == 0;
}

DeviceReply DeviceModel::eraseFlash(std::span<const uint8_t> payload) {
    PayloadReader in(payload);
    const uint32_t offset = in.u32();
    const uint32_t size = in.u32();
    if (!in.ok()) {
        return badRequest();
    }
    if (!flashWritable()) {
        return DeviceReply::refusal(engine_error::kWriteProtected, "flash write protected");
    }
    if (!insideFlash(state_.flash, offset, size)) {
        return outOfRange();
    }
    std::fill_n(state_.flash.begin() + offset, size, 0xFF);
    return DeviceReply{};
}

DeviceReply DeviceModel::writeFlash(std::span<const uint8_t> payload) {
    PayloadReader in(payload);
    const uint32_t address = in.u32();
    if (!in.ok()) {
        return badRequest();
    }
    if (!flashWritable()) {
        return DeviceReply::refusal(engine_error::kWriteProtected, "flash write protected");
    }
    const std::span<const uint8_t> bytes = in.rest();
    if (!insideFlash(state_.flash, address, bytes.size())) {
        return outOfRange();
    }
    std::transform(bytes.begin(), bytes.end(), state_.flash.begin() + address, state_.flash.begin() + address,
                   [](uint8_t programmed, uint8_t old) { return static_cast<uint8_t>(old & programmed); });
    return DeviceReply{};
}

DeviceReply DeviceModel::readFlash(std::span<const uint8_t> payload) const {
    PayloadReader in(payload);
    const uint32_t address = in.u32();
    const uint16_t words = in.u16();
    if (!in.ok()) {
        return badRequest();
    }
    const size_t size = size_t{2} * words;
    if (!insideFlash(state_.flash, address, size)) {
        return outOfRange();
    }
    return DeviceReply{0, std::vector<uint8_t>(state_.flash.begin() + address, state_.flash.begin() + address + size)};
}

}  // namespace kxemu
