#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/command/FairRecursiveMutex.hpp"
#include "core/command/HpStatus.hpp"
#include "core/command/IHostProtocol.hpp"
#include "core/command/RequestWriter.hpp"
#include "core/command/WireFormat.hpp"
#include "platform/pal/UvcDevice.hpp"
#include "platform/pal/usbvendor/VendorDevice.hpp"

namespace libkxsensor {

// A transfer's work, run on the caller's thread or in the background; it reports through the
// callback it is given.
template <class Callback>
using TransferJob = std::function<HpStatus(const Callback&)>;

// The command protocol over one of two transports: the controls of the UVC extension unit, or
// vendor control transfers. Every request holds the object's recursive mutex from building the
// request to copying out the answer, since both buffers belong to the object.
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
    HpStatus checkTransferBusy() const;
    // The pause before a vendor control exchange is repeated (100 ms); tests and fuzzing shorten it.
    void setControlRetryPause(std::chrono::milliseconds pause) { controlRetryPause_ = pause; }

    static constexpr uint32_t kMaxStructuredDataSize = 496;

protected:
    using StagedData = std::shared_ptr<const std::vector<uint8_t>>;

    // The steps of the transfers. Each reports progress without holding mutex_; the request-level
    // ones take mutex_ per chunk, so other requests run between chunks. A read chunk's bytes are
    // the task's own copy. Code that runs around a background callback must let non-standard
    // exceptions pass without touching the object (the object may be gone when one is raised).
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

    // False (and nothing reported) when the object is stopping or a background transfer runs;
    // the busy refusal is logged.
    bool admitTransfer();
    // admitTransfer, then runAdmittedTransfer.
    template <class Callback>
    bool runTransfer(Callback callback, bool async, TransferJob<Callback> job, bool logBackgroundStatus = false);
    // Runs the job of an admitted transfer here (its status decides: true, false after a failed
    // verification or a device warning, io_exception otherwise) or starts it in the background
    // and returns true. An exception inside a background job is reported as a transfer failure
    // (-3). logBackgroundStatus: a background job's failed status is logged.
    template <class Callback>
    bool runAdmittedTransfer(Callback callback, bool async, TransferJob<Callback> job,
                             bool logBackgroundStatus = false);
    // Transfers report progress: an empty callback raises std::invalid_argument.
    static void requireCallback(bool present);
    static StagedData stage(const void* data, uint32_t size);
    // Sets the stop flag and waits for a running background transfer; every destructor of the
    // hierarchy calls it first, so no transfer runs while a part of the object is destroyed.
    void stopTransfers();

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

    RequestWriter newRequest(wire::Opcode opcode);
    // Sends the request in requestBuf_ over the transport the object has; mutex_ is held.
    Answer exchange(const RequestWriter& request, bool wantData);
    HpStatus sendReceiveXu(const RequestWriter& request, const uint8_t** data, uint16_t& dataSize);
    HpStatus sendReceiveControl(const RequestWriter& request, const uint8_t** data, uint16_t& dataSize);
    // 0 on success, 2 on failure; copies at most `capacity` bytes.
    uint32_t receiveControl(uint8_t* destination, uint32_t capacity, uint32_t& received);

    // request(), then checkStatus (raising) without the lock.
    template <class Fill, class Take>
    bool transact(wire::Opcode opcode, Fill&& fill, Take&& take);
    template <class Fill>
    bool transact(wire::Opcode opcode, Fill&& fill);
    bool readRegister(wire::Opcode opcode, std::initializer_list<uint32_t> operands, uint32_t* value);

    HpStatus busyLocked() const;
    template <class Callback>
    void startInBackground(Callback callback, TransferJob<Callback> job, bool logBackgroundStatus);

    // Handed over in arrival order, so requests of other threads run between chunks.
    FairRecursiveMutex mutex_;
    std::shared_ptr<pal::VendorDevice> vendorDevice_;
    std::shared_ptr<pal::UvcDevice> uvcDevice_;
    // Set by the destructors only; running transfers stop before their next chunk.
    std::atomic<bool> stopTransfer_{false};
    // Guards the background transfer's bookkeeping below.
    mutable std::mutex transferMutex_;
    // The running or last background transfer, the thread it runs on, and the flag that tells it
    // the object went away from inside its own callback.
    std::future<HpStatus> transferFuture_;
    std::thread::id transferThread_;
    std::shared_ptr<std::atomic<bool>> transferAbandoned_;
    // Each buffer is an allocation of its own, so that a sanitizer sees a request or an answer
    // that runs past its buffer.
    struct Buffer {
        uint8_t bytes[wire::kBufferSize] = {};
    };
    const std::unique_ptr<Buffer> requestStorage_ = std::make_unique<Buffer>();
    const std::unique_ptr<Buffer> responseStorage_ = std::make_unique<Buffer>();
    uint8_t (&requestBuf_)[wire::kBufferSize] = requestStorage_->bytes;
    uint8_t (&responseBuf_)[wire::kBufferSize] = responseStorage_->bytes;
    std::chrono::milliseconds controlRetryPause_{100};
    uint32_t rawDataChunkSize_;
    uint32_t flashChunkSize_;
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
