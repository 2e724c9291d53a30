// The extension unit's controls: requests set into one control, replies read from another.
#include "kxemu/ExtensionUnitPort.hpp"

#include <algorithm>
#include <cstring>
#include <thread>

#include "CommandOpcodes.hpp"
#include "LittleEndian.hpp"

namespace kxemu {

namespace {

// The control a reply lands in, by the request's opcode.
uint8_t replyControlFor(uint16_t opcode) {
    switch (opcode) {
    case kGetStructuredData: return 1;
    case kRawDataReadChunk:
    case kReadFlash: return 3;
    default: return 2;
    }
}

}  // namespace

ExtensionUnitPort::ExtensionUnitPort(std::shared_ptr<ProtocolEngine> engine)
    : engine_(std::move(engine)),
      controls_{{1, std::vector<uint8_t>(512)}, {2, std::vector<uint8_t>(64)}, {3, std::vector<uint8_t>(1024)}} {}

size_t ExtensionUnitPort::controlSize(uint8_t selector) const {
    std::lock_guard lock(mutex_);
    const auto it = controls_.find(selector);
    return it == controls_.end() ? 0 : it->second.size();
}

bool ExtensionUnitPort::setControl(uint8_t selector, const uint8_t* data, size_t length) {
    std::lock_guard lock(mutex_);
    const auto it = controls_.find(selector);
    if (it == controls_.end() || length != it->second.size()) {
        engine_->recordTransfer(TransferKind::ExtensionSet, selector, {data, length}, true);
        return false;
    }
    EngineOutcome outcome = engine_->handle(data, length, Transport::ExtensionUnit);
    engine_->recordTransfer(TransferKind::ExtensionSet, selector, {data, length}, !outcome.accepted);
    if (!outcome.accepted) {
        return false;
    }
    std::this_thread::sleep_for(outcome.delay);
    std::vector<uint8_t>& target = controls_.at(replyControlFor(getU16(data + 4)));
    std::fill(target.begin(), target.end(), 0);
    std::copy_n(outcome.reply.begin(), std::min(outcome.reply.size(), target.size()), target.begin());
    stallReply_ = outcome.stallReply;
    replyTransfers_ = 0;
    return true;
}

bool ExtensionUnitPort::getControl(uint8_t selector, uint8_t* data, size_t capacity, size_t& length) {
    std::lock_guard lock(mutex_);
    const unsigned transfer = replyTransfers_++;
    const auto it = controls_.find(selector);
    if (it == controls_.end() || capacity < it->second.size() || stallReply_ == transfer) {
        engine_->recordTransfer(TransferKind::ExtensionGet, selector, {}, true);
        return false;
    }
    std::memcpy(data, it->second.data(), it->second.size());
    length = it->second.size();
    engine_->recordTransfer(TransferKind::ExtensionGet, selector, {data, length}, false);
    return true;
}

}  // namespace kxemu
