// Exchanges of the command protocol through the extension unit's three controls.

#include "core/command/ExtensionUnitTransport.hpp"

#include <cstring>

#include "core/command/ResponseValidation.hpp"
#include "core/command/VendorExtensionUnit.hpp"

namespace libkxsensor {

namespace {

struct XuControl {
    uint32_t size;
    uint8_t selector;
};

// The unit has three controls: selector 2 of 64 bytes, 1 of 512 and 3 of 1024.
XuControl setControlFor(uint16_t requestLength) {
    if (requestLength <= 64) {
        return {64, 2};
    }
    if (requestLength <= 512) {
        return {512, 1};
    }
    return {1024, 3};
}

// The answer is read from the control sized for it: structured data up to 512 bytes, chunk
// reads up to 1024, everything else up to 64.
uint8_t getSelectorFor(uint16_t opcode) {
    switch (static_cast<wire::Opcode>(opcode)) {
    case wire::Opcode::GetStructuredData: return 1;
    case wire::Opcode::RawDataReadChunk:
    case wire::Opcode::ReadFlashChunk: return 3;
    default: return 2;
    }
}

}  // namespace

ExtensionUnitTransport::ExtensionUnitTransport(std::shared_ptr<pal::UvcDevice> device) : device_(std::move(device)) {}

HpStatus ExtensionUnitTransport::sendReceive(RequestWriter& request, uint8_t (&responseBuf)[wire::kBufferSize],
                                             const uint8_t** data, uint16_t& dataSize) {
    const XuControl control = setControlFor(request.length());
    const uint16_t opcode = request.opcode();
    const uint16_t requestId = request.requestId();
    const uint8_t getSelector = getSelectorFor(opcode);
    // The whole control goes out; the bytes after the request are zero.
    request.zeroPadTo(control.size);

    const auto attempt = [&]() -> HpStatus {
        uint32_t received = 0;
        bool transferred = false;
        try {
            transferred = device_->sendAndReceiveXu(vendorXu, control.selector, request.bytes(), control.size,
                                                    getSelector, responseBuf, &received);
        } catch (...) {
            transferred = false;
        }
        if (!transferred) {
            return hostFailure(HP_STATUS_TRANSFER_FAILED, "Execute kx vendor xu request failed!");
        }
        if (received > wire::kBufferSize) {
            return dataSizeError();
        }
        HpStatus answer = validateResponse(responseBuf, received, opcode, requestId, dataSize, data);
        // The data must have arrived with the control.
        if (answer.ok() && data != nullptr && *data != nullptr &&
            static_cast<uint32_t>(*data - responseBuf) + dataSize > received) {
            return dataSizeError();
        }
        return answer;
    };

    HpStatus status;
    for (int round = 1; round <= kAttempts; ++round) {
        status = attempt();
        if (status.statusCode != HP_STATUS_TRANSFER_FAILED && !asksForRetry(status)) {
            return status;
        }
        if (round < kAttempts) {
            status.msg += " Will be retry!";
            checkStatus(status, false);
        }
    }
    return status;
}

}  // namespace libkxsensor
