#pragma once

// The command protocol's transport over the controls of the camera's UVC extension unit.

#include <memory>

#include "core/command/ICommandTransport.hpp"
#include "platform/pal/UvcDevice.hpp"

namespace libkxsensor {

// Each request goes out whole in the smallest of the unit's three controls that holds it and
// the answer is read from the control sized for it. A failed call, a request-id mismatch or
// the device's busy code is tried once more at once, with the same request, after a log line.
class ExtensionUnitTransport final : public ICommandTransport {
public:
    static constexpr uint32_t kChunkSize = 1008;  // raw-data and flash chunks

    explicit ExtensionUnitTransport(std::shared_ptr<pal::UvcDevice> device);

    HpStatus sendReceive(RequestWriter& request, uint8_t (&responseBuf)[wire::kBufferSize], const uint8_t** data,
                         uint16_t& dataSize) override;
    // The unit tries again at once.
    void setRetryPause(std::chrono::milliseconds) override {}

private:
    const std::shared_ptr<pal::UvcDevice> device_;
};

}  // namespace libkxsensor
