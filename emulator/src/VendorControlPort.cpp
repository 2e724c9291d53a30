// The vendor control transfers: an OUT hands a request to the engine, an IN reads the reply.
#include "kxemu/VendorControlPort.hpp"

#include <algorithm>
#include <cstring>
#include <thread>

namespace kxemu {

VendorControlPort::VendorControlPort(std::shared_ptr<ProtocolEngine> engine) : engine_(std::move(engine)) {}

bool VendorControlPort::controlOut(const uint8_t* data, size_t length) {
    std::lock_guard lock(mutex_);
    EngineOutcome outcome = engine_->handle(data, length, Transport::ControlTransfer);
    engine_->recordTransfer(TransferKind::ControlOut, 0, {data, length}, !outcome.accepted);
    // The previous reply is dropped before the outcome is checked, so after a rejected request
    // controlIn fails instead of returning stale data.
    reply_.reset();
    if (!outcome.accepted) {
        return false;
    }
    // Sleeps with the mutex held, so a controlIn from another thread also waits out the delay.
    std::this_thread::sleep_for(outcome.delay);
    reply_ = std::move(outcome.reply);
    cursor_ = 0;
    replyTransfers_ = 0;
    stallReply_ = outcome.stallReply;
    return true;
}

bool VendorControlPort::controlIn(uint8_t* data, size_t capacity, size_t& length) {
    std::lock_guard lock(mutex_);
    const unsigned transfer = replyTransfers_++;
    // Transfers count from 0 after each accepted request, so a stall value of 1 fails the second
    // read. The cursor stays put, and the read after it continues where the first one ended.
    if (!reply_ || stallReply_ == transfer) {
        engine_->recordTransfer(TransferKind::ControlIn, 0, {}, true);
        return false;
    }
    // Once the reply is used up, count is 0 and the transfer still succeeds with length 0.
    const size_t count = std::min({capacity, kMaxPacket, reply_->size() - cursor_});
    const uint8_t* begin = reply_->data() + cursor_;
    if (count > 0) {
        std::memcpy(data, begin, count);
    }
    cursor_ += count;
    length = count;
    engine_->recordTransfer(TransferKind::ControlIn, 0, {begin, count}, false);
    return true;
}

}  // namespace kxemu
