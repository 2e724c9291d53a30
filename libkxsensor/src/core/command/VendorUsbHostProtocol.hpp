#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

#include "core/command/HpStatus.hpp"
#include "core/command/IHostProtocol.hpp"
#include "core/command/RequestWriter.hpp"
#include "core/command/WireFormat.hpp"
#include "platform/pal/UvcDevice.hpp"
#include "platform/pal/usbvendor/VendorDevice.hpp"

namespace libkxsensor {

// The command protocol over one of two transports: the controls of the UVC extension unit, or
// vendor control transfers. Every request holds the object's recursive mutex from building the
// request to copying out the answer, since both buffers belong to the object.
class VendorUsbHostProtocol : public IHostProtocol {
public:
    explicit VendorUsbHostProtocol(std::shared_ptr<pal::UvcDevice> uvcDevice);
    explicit VendorUsbHostProtocol(std::shared_ptr<pal::VendorDevice> vendorDevice);
    // Stops a running background transfer and waits for it.
    ~VendorUsbHostProtocol() override;

    VendorUsbHostProtocol(const VendorUsbHostProtocol&) = delete;
    VendorUsbHostProtocol& operator=(const VendorUsbHostProtocol&) = delete;

    // The chip variants upgrade firmware; the base protocol has nothing to write.
    bool upgradeFirmware(const void* image, uint32_t size, TransferProgressCallback callback, bool async) override;
    bool setPropertyValue(uint32_t id, uint32_t value) override;
    bool getPropertyValue(uint32_t id, int32_t* value, KXIntPropertyRange* range) override;
    // At most kMaxStructuredDataSize bytes.
    bool setStructuredData(uint32_t id, const void* data, uint32_t size) override;
    bool getStructuredData(uint32_t id, void* data, uint32_t* size) override;
    // Registers take (reg, mask, value); the value travels before the mask.
    bool writeAHB(uint32_t reg, uint32_t mask, uint32_t value) override;
    bool readAHB(uint32_t reg, uint32_t mask, uint32_t* value) override;
    bool writeI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t value) override;
    bool readI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t* value) override;
    uint64_t syncDeviceTime() override;
    DeviceTimeRecord getDeviceTime() override;

    // Busy (status 3) while a background transfer of this object has not finished.
    HpStatus checkTransferBusy() const;

    static constexpr uint32_t kMaxStructuredDataSize = 496;

private:
    struct Answer {
        HpStatus status;
        const uint8_t* data = nullptr;  // inside responseBuf_
        uint16_t dataSize = 0;
    };

    RequestWriter newRequest(wire::Opcode opcode);
    // Sends the request in requestBuf_ over the transport the object has; mutex_ is held.
    Answer exchange(const RequestWriter& request, bool wantData);
    HpStatus sendReceiveXu(uint16_t requestLength, const uint8_t** data, uint16_t& dataSize);
    HpStatus sendReceiveControl(uint16_t requestLength, const uint8_t** data, uint16_t& dataSize);
    // 0 on success, 2 on failure; copies at most `capacity` bytes.
    uint32_t receiveControl(uint8_t* destination, uint32_t capacity, uint32_t& received);

    // Builds a request with `fill`, exchanges it and hands a successful answer to `take`, all
    // under mutex_; the status then goes through checkStatus (raising) without the lock.
    template <class Fill, class Take>
    bool transact(wire::Opcode opcode, Fill&& fill, Take&& take);
    template <class Fill>
    bool transact(wire::Opcode opcode, Fill&& fill);
    bool readRegister(wire::Opcode opcode, std::initializer_list<uint32_t> operands, uint32_t* value);

    std::recursive_mutex mutex_;
    std::shared_ptr<pal::VendorDevice> vendorDevice_;
    std::shared_ptr<pal::UvcDevice> uvcDevice_;
    // Set by the destructor only; running transfers stop before their next chunk.
    std::atomic<bool> stopTransfer_{false};
    // The running or last background transfer.
    std::future<HpStatus> transferFuture_;
    // Staging copy of the caller's data for the last write transfer.
    std::vector<uint8_t> tempData_;
    uint8_t requestBuf_[wire::kBufferSize] = {};
    uint8_t responseBuf_[wire::kBufferSize] = {};
    uint32_t rawDataChunkSize_;
    uint32_t flashChunkSize_;
};

}  // namespace libkxsensor
