// Exchanges of the command protocol through vendor control transfers, with the rest of a long answer.

#include "core/command/ControlTransferTransport.hpp"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "core/command/ResponseValidation.hpp"

namespace libkxsensor {

namespace {

// Upper bound on what one IN transfer contributes; an answer ending at byte 700 takes at least
// two, for example 512 and then 188 bytes.
constexpr uint32_t kControlPacketSize = 512;

}  // namespace

ControlTransferTransport::ControlTransferTransport(std::shared_ptr<pal::VendorDevice> device)
    : device_(std::move(device)) {}

HpStatus ControlTransferTransport::sendReceive(RequestWriter& request, uint8_t (&responseBuf)[wire::kBufferSize],
                                               const uint8_t** data, uint16_t& dataSize) {
    const uint16_t opcode = request.opcode();
    const uint16_t requestId = request.requestId();
    // Copied once before the loop, so a second attempt sends the same bytes and its answer is
    // checked against the same request id.
    const std::vector<uint8_t> bytes(request.bytes(), request.bytes() + request.length());

    HpStatus status;
    uint32_t received = 0;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (!device_->sendControlData(bytes)) {
            return hostFailure(HP_STATUS_TRANSFER_FAILED, "send control transfer failed!");
        }
        if (receiveControl(responseBuf, wire::kBufferSize, received) != 0) {
            return hostFailure(HP_STATUS_TRANSFER_FAILED, "receive control transfer failed!");
        }
        // Only the first packet has arrived here, so the data this locates may still reach past
        // `received`.
        status = validateResponse(responseBuf, received, opcode, requestId, dataSize, data);
        if (!asksForRetry(status) || attempt == kAttempts) {
            break;
        }
        std::this_thread::sleep_for(retryPause_);
    }
    // Without a data position the end of the answer cannot be computed, so nothing more is read.
    if (!status.ok() || data == nullptr || *data == nullptr) {
        return status;
    }

    // Rest data: the answer ends at its data's end, which must lie inside the response buffer.
    const uint32_t end = static_cast<uint32_t>(*data - responseBuf) + dataSize;
    if (end > wire::kBufferSize) {
        return dataSizeError();
    }
    // Each pass appends behind the bytes already held, and the capacity shrinks with it. When the
    // first packet held the whole answer, the loop does not run.
    while (received < end) {
        uint32_t more = 0;
        if (receiveControl(responseBuf + received, wire::kBufferSize - received, more) != 0) {
            return hostFailure(HP_STATUS_TRANSFER_FAILED, "receive rest data failed due to control transfer failed!");
        }
        // An empty packet would leave `received` unchanged and keep the loop going for as long as
        // empty packets came.
        if (more == 0) {
            return dataSizeError();  // the device has nothing more: the answer is shorter than announced
        }
        received += more;
    }
    return HpStatus{};
}

uint32_t ControlTransferTransport::receiveControl(uint8_t* destination, uint32_t capacity, uint32_t& received) {
    std::vector<uint8_t> packet;
    if (!device_->receiveControlData(packet)) {
        return HP_STATUS_TRANSFER_FAILED;
    }
    // Bytes beyond the capacity are dropped, and `received` counts only what was copied. On a
    // failed transfer `received` keeps its old value.
    const auto count = static_cast<uint32_t>(std::min<size_t>({packet.size(), kControlPacketSize, capacity}));
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0) {
        std::memcpy(destination, packet.data(), count);
    }
    received = count;
    return HP_STATUS_OK;
}

}  // namespace libkxsensor
