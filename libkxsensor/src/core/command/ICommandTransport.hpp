#pragma once

// The interface through which the command protocol exchanges one request with the device.

#include <chrono>
#include <cstdint>

#include "core/command/HpStatus.hpp"
#include "core/command/RequestWriter.hpp"
#include "core/command/WireFormat.hpp"

namespace libkxsensor {

// One way to the camera's depth processor. The buffers belong to the protocol object, whose
// lock the caller holds for the whole exchange.
class ICommandTransport {
public:
    virtual ~ICommandTransport() = default;

    // Sends the request and leaves the answer in `responseBuf`, trying twice where the device
    // asks for it. On success the answer's data
    // (its position in `data`, when given, and `dataSize` bytes) lies inside `responseBuf`.
    virtual HpStatus sendReceive(RequestWriter& request, uint8_t (&responseBuf)[wire::kBufferSize],
                                 const uint8_t** data, uint16_t& dataSize) = 0;
    // The pause before an exchange is tried again; tests and fuzzing shorten it. A transport
    // that tries again at once has none.
    virtual void setRetryPause(std::chrono::milliseconds pause) = 0;

protected:
    static constexpr int kAttempts = 2;

    // A request-id mismatch or the device's busy code: the same request is sent again.
    static bool asksForRetry(const HpStatus& status) {
        return status.statusCode == HP_STATUS_RESPONSE_ID_MISMATCH || status.respErrorCode == wire::kRetryErrorCode;
    }
};

}  // namespace libkxsensor
