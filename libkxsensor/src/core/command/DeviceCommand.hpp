#pragma once

// The locked facade through which a device and its sensors reach the camera's command channel.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/command/IHostProtocol.hpp"
#include "core/command/VendorUsbBulkFileTransfer.hpp"

namespace libkxsensor {

// The one object through which a device and its sensors reach the camera's command channel:
// the request protocol and the bulk file transfer. Every call holds one (non-recursive) mutex
// for its whole duration, before the protocol's own lock, and forwards its arguments and result
// unchanged. A synchronous transfer holds it until its end; an asynchronous one only until its
// background task has started. A call made from inside another call on the same thread (the
// progress callback of a synchronous transfer calling back) raises
// wrong_api_call_sequence_exception instead of deadlocking.
class DeviceCommand {
public:
    DeviceCommand() = default;
    virtual ~DeviceCommand();

    DeviceCommand(const DeviceCommand&) = delete;
    DeviceCommand& operator=(const DeviceCommand&) = delete;

    virtual bool setPropertyValue(uint32_t id, uint32_t value);
    virtual bool getPropertyValue(uint32_t id, int32_t* value, KXIntPropertyRange* range);
    virtual bool setStructuredData(uint32_t id, const void* data, uint32_t size);
    // `size`: capacity of `data` in, size of the block out.
    virtual bool getStructuredData(uint32_t id, void* data, uint32_t* size);
    virtual bool upgradeFirmware(const void* image, uint32_t size, TransferProgressCallback callback, bool async);
    virtual bool setRawData(uint32_t id, const void* data, uint32_t size, TransferProgressCallback callback,
                            bool async);
    virtual bool getRawData(uint32_t id, ChunkReadCallback callback, bool async);
    virtual bool writeFlash(uint32_t offset, const void* data, uint32_t size, TransferProgressCallback callback,
                            bool async);
    virtual bool readFlash(uint32_t offset, uint32_t size, ChunkReadCallback callback, bool async);
    // Register operations keep the order (reg, mask, value).
    virtual bool writeAHB(uint32_t reg, uint32_t mask, uint32_t value);
    virtual bool readAHB(uint32_t reg, uint32_t mask, uint32_t* value);
    virtual bool writeI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t value);
    virtual bool readI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t* value);
    virtual uint64_t syncDeviceTime();
    virtual DeviceTimeRecord getDeviceTime();
    virtual bool sendFileInfo(uint16_t kind, uint32_t fileSize, const uint8_t md5[16], std::string dstPath);
    virtual bool sendFileData(const uint8_t* data, int32_t length);
    virtual bool sendFileEnd();

    // Called only while the device builds its command channel, before the facade is shared.
    void setProtocol(std::shared_ptr<IHostProtocol> protocol);
    void setBulkFileTransfer(std::shared_ptr<VendorUsbBulkFileTransfer> bulkFileTransfer);

private:
    // Lock, check the half, forward, unlock.
    template <class Half, class Call>
    auto withHalf(const std::shared_ptr<Half>& half, const char* missing, Call&& call);
    template <class Call>
    auto withProtocol(Call&& call);
    template <class Call>
    auto withBulk(Call&& call);

    std::shared_ptr<IHostProtocol> protocol_;
    std::shared_ptr<VendorUsbBulkFileTransfer> bulkFileTransfer_;
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};  // the thread inside a call, if any
};

}  // namespace libkxsensor
