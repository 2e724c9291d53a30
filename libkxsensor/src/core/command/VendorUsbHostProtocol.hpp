#pragma once

// The protocol object: its transport, its buffers and the one path every request takes.

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

#include "core/command/FairRecursiveMutex.hpp"
#include "core/command/HpStatus.hpp"
#include "core/command/ICommandTransport.hpp"
#include "core/command/IHostProtocol.hpp"
#include "core/command/RequestWriter.hpp"
#include "core/command/TransferRunner.hpp"
#include "core/command/WireFormat.hpp"
#include "platform/pal/UvcDevice.hpp"
#include "platform/pal/usbvendor/VendorDevice.hpp"

namespace libkxsensor {

// The command protocol over one of two transports: the controls of the UVC extension unit, or
// vendor control transfers. Every request holds the object's recursive mutex from building the
// request to copying out the answer, since both buffers belong to the object.
//
// Lock order: the command facade's mutex, then mutex_, then the transfer runner's own lock.
class VendorUsbHostProtocol : public IHostProtocol {
public:
    explicit VendorUsbHostProtocol(std::shared_ptr<pal::UvcDevice> uvcDevice);
    explicit VendorUsbHostProtocol(std::shared_ptr<pal::VendorDevice> vendorDevice);
    // Stops a running background transfer and waits for it (unless the last reference goes on
    // that transfer's own thread, from its callback: then the transfer ends at once, unreported).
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
    // Transfers copy the caller's data before they return. Their progress callbacks run on the
    // caller's thread, or on the background transfer's own thread, never under this object's
    // lock: a background callback may call the device. A synchronous call returns false after a
    // flash verification that found other bytes and raises io_exception for failed requests.
    bool setRawData(KXGlobalUnifiedProperty id, const void* data, uint32_t size, TransferProgressCallback callback,
                    bool async) override;
    bool getRawData(KXGlobalUnifiedProperty id, ChunkReadCallback callback, bool async) override;
    bool writeFlash(uint32_t offset, const void* data, uint32_t size, TransferProgressCallback callback,
                    bool async) override;
    bool readFlash(uint32_t offset, uint32_t size, ChunkReadCallback callback, bool async) override;
    // Registers take (reg, mask, value); the value travels before the mask.
    bool writeAHB(uint32_t reg, uint32_t mask, uint32_t value) override;
    bool readAHB(uint32_t reg, uint32_t mask, uint32_t* value) override;
    bool writeI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t value) override;
    bool readI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t* value) override;
    uint64_t syncDeviceTime() override;
    DeviceTimeRecord getDeviceTime() override;

    // Busy (status 3) while a background transfer of this object has not finished.
    HpStatus checkTransferBusy() const { return transfers_.checkBusy(); }
    // The pause before a vendor control exchange is repeated (100 ms); tests and fuzzing shorten it.
    void setControlRetryPause(std::chrono::milliseconds pause);

    static constexpr uint32_t kMaxStructuredDataSize = 496;

protected:
    using StagedData = std::shared_ptr<const std::vector<uint8_t>>;

    // The steps of the transfers. Each reports progress without holding mutex_; the request-level
    // ones take mutex_ per chunk, so other requests run between chunks, and end before the next
    // chunk once the runner is stopping. A read chunk's bytes are the task's own copy. Code that
    // runs around a background callback must let non-standard exceptions pass without touching
    // the object (the object may be gone when one is raised).
    virtual HpStatus setRawDataTask(uint32_t id, const uint8_t* data, uint32_t size,
                                    const TransferProgressCallback& callback);
    virtual HpStatus getRawDataTask(uint32_t id, const ChunkReadCallback& callback);
    // The last chunk reports (0, 100): done comes only after verification.
    virtual HpStatus writeFlashChunks(uint32_t offset, const uint8_t* data, uint32_t size,
                                      const TransferProgressCallback& callback);
    virtual HpStatus readFlashTask(uint32_t offset, uint32_t size, const ChunkReadCallback& callback);
    virtual HpStatus eraseFlash(uint32_t offset, uint32_t size);
    // Write protection off, erase, write, read back and compare; (2, 100) only when all matched.
    virtual HpStatus writeFlashTask(uint32_t offset, const uint8_t* data, uint32_t size,
                                    const TransferProgressCallback& callback);

    // The front ends' transfers. Every destructor of the hierarchy stops it first, so no
    // transfer runs while a part of the object is destroyed.
    TransferRunner& transfers() { return transfers_; }
    // The caller's data, copied before the front end returns.
    static StagedData stage(const void* data, uint32_t size);

    // Builds a request with `fill`, exchanges it and hands a successful answer (data, size) to
    // `take`, all under mutex_.
    template <class Fill, class Take>
    HpStatus request(wire::Opcode opcode, Fill&& fill, Take&& take);
    template <class Fill>
    HpStatus request(wire::Opcode opcode, Fill&& fill);

private:
    struct Answer {
        HpStatus status;
        const uint8_t* data = nullptr;  // inside responseBuf_
        uint16_t dataSize = 0;
    };

    // Null transport: the object has no device, and every request fails with status 1.
    VendorUsbHostProtocol(std::unique_ptr<ICommandTransport> transport, uint32_t chunkSize);

    RequestWriter newRequest(wire::Opcode opcode);
    // Sends the request in requestBuf_ over the object's transport; mutex_ is held.
    Answer exchange(RequestWriter& request, bool wantData);

    // request(), then checkStatus (raising) without the lock.
    template <class Fill, class Take>
    bool transact(wire::Opcode opcode, Fill&& fill, Take&& take);
    template <class Fill>
    bool transact(wire::Opcode opcode, Fill&& fill);
    bool readRegister(wire::Opcode opcode, std::initializer_list<uint32_t> operands, uint32_t* value);

    // Handed over in arrival order, so requests of other threads run between chunks.
    FairRecursiveMutex mutex_;
    const std::unique_ptr<ICommandTransport> transport_;
    TransferRunner transfers_;
    // Each buffer is an allocation of its own, so that a sanitizer sees a request or an answer
    // that runs past its buffer.
    struct Buffer {
        uint8_t bytes[wire::kBufferSize] = {};
    };
    const std::unique_ptr<Buffer> requestStorage_ = std::make_unique<Buffer>();
    const std::unique_ptr<Buffer> responseStorage_ = std::make_unique<Buffer>();
    uint8_t (&requestBuf_)[wire::kBufferSize] = requestStorage_->bytes;
    uint8_t (&responseBuf_)[wire::kBufferSize] = responseStorage_->bytes;
    const uint32_t rawDataChunkSize_;
    const uint32_t flashChunkSize_;
};

template <class Fill, class Take>
HpStatus VendorUsbHostProtocol::request(wire::Opcode opcode, Fill&& fill, Take&& take) {
    std::lock_guard lock(mutex_);
    RequestWriter writer = newRequest(opcode);
    fill(writer);
    const Answer answer = exchange(writer, true);
    return answer.status.ok() ? take(answer.data, answer.dataSize) : answer.status;
}

template <class Fill>
HpStatus VendorUsbHostProtocol::request(wire::Opcode opcode, Fill&& fill) {
    std::lock_guard lock(mutex_);
    RequestWriter writer = newRequest(opcode);
    fill(writer);
    return exchange(writer, false).status;
}

}  // namespace libkxsensor
