#pragma once

// The command protocol's transport over vendor control transfers of the camera's USB interface.

#include <chrono>
#include <memory>

#include "core/command/ICommandTransport.hpp"
#include "platform/pal/usbvendor/VendorDevice.hpp"

namespace libkxsensor {

// Each request goes out in one control OUT transfer of exactly its length; the answer comes in
// control IN transfers of at most 512 bytes, the first and then as many as its data needs. A
// request-id mismatch or the device's busy code is tried once more after a pause; a failed
// send or receive ends the exchange at once.
class ControlTransferTransport final : public ICommandTransport {
public:
    static constexpr uint32_t kChunkSize = 496;  // raw-data and flash chunks

    explicit ControlTransferTransport(std::shared_ptr<pal::VendorDevice> device);

    HpStatus sendReceive(RequestWriter& request, uint8_t (&responseBuf)[wire::kBufferSize], const uint8_t** data,
                         uint16_t& dataSize) override;
    // 100 ms unless set.
    void setRetryPause(std::chrono::milliseconds pause) override { retryPause_ = pause; }

private:
    // 0 on success, 2 on failure; copies at most `capacity` bytes.
    uint32_t receiveControl(uint8_t* destination, uint32_t capacity, uint32_t& received);

    const std::shared_ptr<pal::VendorDevice> device_;
    std::chrono::milliseconds retryPause_{100};
};

}  // namespace libkxsensor
