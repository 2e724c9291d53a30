// Parsing requests, applying scripted faults, framing replies and logging each exchange.
#include "kxemu/ProtocolEngine.hpp"

#include <algorithm>

#include "LittleEndian.hpp"

namespace kxemu {

namespace {

constexpr uint16_t kRequestMagic = 0x4D47;
constexpr uint16_t kResponseMagic = 0x4252;
constexpr size_t kRequestHeaderSize = 8;
constexpr size_t kResponseHeaderSize = 10;

// Magic, length word (error code plus data, in words), opcode, id, error code, then the data
// padded to whole words; a fault spoils what it names.
std::vector<uint8_t> frameReply(uint16_t opcode, uint16_t requestId, const DeviceReply& reply,
                                const ProtocolFault* fault) {
    const std::vector<uint8_t>& data = fault && fault->data ? *fault->data : reply.data;
    std::vector<uint8_t> bytes(kResponseHeaderSize + data.size() + data.size() % 2, 0);
    const auto words = static_cast<uint16_t>(1 + (data.size() + 1) / 2);
    putU16(bytes.data(), fault && fault->noMagic ? static_cast<uint16_t>(~kResponseMagic) : kResponseMagic);
    putU16(bytes.data() + 2, fault && fault->lengthWords ? *fault->lengthWords : words);
    putU16(bytes.data() + 4, static_cast<uint16_t>(opcode + (fault ? fault->opcodeOffset : 0)));
    putU16(bytes.data() + 6, static_cast<uint16_t>(requestId + (fault ? fault->idOffset : 0)));
    putU16(bytes.data() + 8, reply.errorCode);
    std::copy(data.begin(), data.end(), bytes.begin() + kResponseHeaderSize);
    if (fault && fault->flipDataBit && *fault->flipDataBit / 8 < data.size()) {
        bytes[kResponseHeaderSize + *fault->flipDataBit / 8] ^= static_cast<uint8_t>(1u << (*fault->flipDataBit % 8));
    }
    if (fault) {
        bytes.insert(bytes.begin(), fault->junkBefore.begin(), fault->junkBefore.end());
    }
    return bytes;
}

}  // namespace

ProtocolEngine::ProtocolEngine(CommandState initial) : model_(std::move(initial)) {}

EngineOutcome ProtocolEngine::handle(const uint8_t* request, size_t length, Transport via) {
    std::lock_guard lock(mutex_);
    if (failedTransports_.count(via) != 0 || length < kRequestHeaderSize || getU16(request) != kRequestMagic) {
        return EngineOutcome{};
    }
    const uint16_t opcode = getU16(request + 4);
    const uint16_t requestId = getU16(request + 6);
    const size_t counted = size_t{2} * getU16(request + 2);
    const bool complete = kRequestHeaderSize + counted <= length;
    const std::span<const uint8_t> payload(request + kRequestHeaderSize,
                                           complete ? counted : length - kRequestHeaderSize);

    const std::optional<ProtocolFault> fault = takeFault(opcode, payload);
    EngineOutcome outcome;
    outcome.delay = exchangeDelay_ + (fault ? fault->delay : std::chrono::microseconds{0});
    if (!fault || !fault->stallRequest) {
        DeviceReply reply;
        if (fault && fault->errorCode) {
            reply = DeviceReply::refusal(*fault->errorCode, fault->errorText.c_str());
        } else if (!complete) {
            reply = DeviceReply::refusal(engine_error::kBadRequest, "bad request length");
        } else {
            reply = model_.carryOut(opcode, payload);
        }
        outcome.accepted = true;
        outcome.reply = frameReply(opcode, requestId, reply, fault ? &*fault : nullptr);
        outcome.stallReply = fault ? fault->stallReply : std::nullopt;
    }
    if (recording_) {
        exchanges_.push_back(ExchangeRecord{via, opcode, requestId,
                                            std::vector<uint8_t>(payload.begin(), payload.end()), outcome.reply,
                                            std::chrono::steady_clock::now()});
    }
    return outcome;
}

std::optional<ProtocolFault> ProtocolEngine::takeFault(uint16_t opcode, std::span<const uint8_t> payload) {
    const auto names = [payload](uint32_t id) { return payload.size() >= 4 && getU32(payload.data()) == id; };
    const auto it = std::find_if(faults_.begin(), faults_.end(), [&](const ProtocolFault& f) {
        return (!f.opcode || *f.opcode == opcode) && (!f.dataId || names(*f.dataId));
    });
    if (it == faults_.end()) {
        return std::nullopt;
    }
    if (it->skip > 0) {
        --it->skip;
        return std::nullopt;
    }
    ProtocolFault fault = *it;
    if (it->times <= 1) {
        faults_.erase(it);
    } else {
        --it->times;
    }
    return fault;
}

void ProtocolEngine::setProperty(uint32_t id, PropertyValue value) {
    std::lock_guard lock(mutex_);
    model_.state().properties[id] = value;
}

std::optional<PropertyValue> ProtocolEngine::property(uint32_t id) const {
    std::lock_guard lock(mutex_);
    const auto& properties = model_.state().properties;
    const auto it = properties.find(id);
    return it == properties.end() ? std::nullopt : std::optional(it->second);
}

void ProtocolEngine::setStructuredData(uint32_t id, std::vector<uint8_t> data) {
    std::lock_guard lock(mutex_);
    model_.state().structuredData[id] = std::move(data);
}

std::optional<std::vector<uint8_t>> ProtocolEngine::structuredData(uint32_t id) const {
    std::lock_guard lock(mutex_);
    const auto& blocks = model_.state().structuredData;
    const auto it = blocks.find(id);
    return it == blocks.end() ? std::nullopt : std::optional(it->second);
}

void ProtocolEngine::setRawData(uint32_t id, std::vector<uint8_t> data) {
    std::lock_guard lock(mutex_);
    model_.state().rawData[id] = std::move(data);
}

std::optional<std::vector<uint8_t>> ProtocolEngine::rawData(uint32_t id) const {
    std::lock_guard lock(mutex_);
    const auto& blocks = model_.state().rawData;
    const auto it = blocks.find(id);
    return it == blocks.end() ? std::nullopt : std::optional(it->second);
}

std::vector<uint8_t> ProtocolEngine::flash(uint32_t offset, uint32_t size) const {
    std::lock_guard lock(mutex_);
    const std::vector<uint8_t>& flash = model_.state().flash;
    const size_t begin = std::min<size_t>(offset, flash.size());
    const size_t end = begin + std::min<size_t>(size, flash.size() - begin);
    return std::vector<uint8_t>(flash.begin() + begin, flash.begin() + end);
}

void ProtocolEngine::setAhbRegister(uint32_t reg, uint32_t value) {
    std::lock_guard lock(mutex_);
    model_.state().ahbRegisters[reg] = value;
}

uint32_t ProtocolEngine::ahbRegister(uint32_t reg) const {
    std::lock_guard lock(mutex_);
    const auto& registers = model_.state().ahbRegisters;
    const auto it = registers.find(reg);
    return it == registers.end() ? 0 : it->second;
}

void ProtocolEngine::setI2cRegister(uint32_t moduleId, uint32_t reg, uint32_t value) {
    std::lock_guard lock(mutex_);
    model_.state().i2cRegisters[{moduleId, reg}] = value;
}

uint32_t ProtocolEngine::i2cRegister(uint32_t moduleId, uint32_t reg) const {
    std::lock_guard lock(mutex_);
    const auto& registers = model_.state().i2cRegisters;
    const auto it = registers.find({moduleId, reg});
    return it == registers.end() ? 0 : it->second;
}

DeviceClock::Reading ProtocolEngine::deviceTime() const {
    std::lock_guard lock(mutex_);
    return model_.clock().read();
}

void ProtocolEngine::script(ProtocolFault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void ProtocolEngine::clearScript() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

void ProtocolEngine::failTransport(Transport via, bool fail) {
    std::lock_guard lock(mutex_);
    if (fail) {
        failedTransports_.insert(via);
    } else {
        failedTransports_.erase(via);
    }
}

void ProtocolEngine::setExchangeDelay(std::chrono::microseconds delay) {
    std::lock_guard lock(mutex_);
    exchangeDelay_ = delay;
}

void ProtocolEngine::recordTransfer(TransferKind kind, uint8_t selector, std::span<const uint8_t> bytes, bool stalled) {
    std::lock_guard lock(mutex_);
    if (recording_) {
        transfers_.push_back(TransferRecord{kind, selector, std::vector<uint8_t>(bytes.begin(), bytes.end()), stalled,
                                            std::chrono::steady_clock::now()});
    }
}

std::vector<ExchangeRecord> ProtocolEngine::exchanges() const {
    std::lock_guard lock(mutex_);
    return exchanges_;
}

std::vector<TransferRecord> ProtocolEngine::transfers() const {
    std::lock_guard lock(mutex_);
    return transfers_;
}

void ProtocolEngine::clearLog() {
    std::lock_guard lock(mutex_);
    exchanges_.clear();
    transfers_.clear();
}

void ProtocolEngine::setRecording(bool on) {
    std::lock_guard lock(mutex_);
    recording_ = on;
}

}  // namespace kxemu
