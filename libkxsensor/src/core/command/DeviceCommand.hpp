#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "core/command/IHostProtocol.hpp"

namespace libkxsensor {

// The one object through which a device and its sensors reach the camera's command channel.
// Every call holds one (non-recursive) mutex for its whole duration, before the protocol's own
// lock, and forwards its arguments and result unchanged. A call made from inside another call
// on the same thread (a progress callback calling back) is refused instead of deadlocking.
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
    // Register operations keep the order (reg, mask, value).
    virtual bool writeAHB(uint32_t reg, uint32_t mask, uint32_t value);
    virtual bool readAHB(uint32_t reg, uint32_t mask, uint32_t* value);
    virtual bool writeI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t value);
    virtual bool readI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t* value);
    virtual uint64_t syncDeviceTime();
    virtual DeviceTimeRecord getDeviceTime();

    // Called only while the device builds its command channel, before the facade is shared.
    void setProtocol(std::shared_ptr<IHostProtocol> protocol);

private:
    // Lock, check the protocol half, forward, unlock.
    template <class Call>
    auto withProtocol(Call&& call);

    std::shared_ptr<IHostProtocol> protocol_;
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};  // the thread inside a call, if any
};

}  // namespace libkxsensor
