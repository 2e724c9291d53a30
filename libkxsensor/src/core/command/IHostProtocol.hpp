#pragma once

// The command protocol interface of a camera's depth processor, with its transfer callbacks.

#include <cstdint>
#include <functional>

#include <kavrix/KXTypes.h>

namespace libkxsensor {

// Device time (structured data 1037): ms since the protocol's time base, and the round trip.
struct DeviceTimeRecord {
    uint64_t tsp = 0;
    uint64_t rtt = 0;
};

// Progress of a write transfer (state, percent), and of a read transfer (state, chunk). The
// chunk and its bytes are valid only during the call.
using TransferProgressCallback = std::function<void(KXDataTranState, uint8_t percent)>;
using ChunkReadCallback = std::function<void(KXDataTranState, KXDataChunk*)>;

// How the command facade reaches a camera's depth processor. Failed exchanges raise
// io_exception; a device warning is logged and answered with false.
class IHostProtocol {
public:
    virtual bool upgradeFirmware(const void* image, uint32_t size, TransferProgressCallback callback, bool async) = 0;
    virtual bool setPropertyValue(uint32_t id, uint32_t value) = 0;
    // Both outputs are written on success and must not be null.
    virtual bool getPropertyValue(uint32_t id, int32_t* value, KXIntPropertyRange* range) = 0;
    virtual bool setStructuredData(uint32_t id, const void* data, uint32_t size) = 0;
    // `size` holds the capacity of `data` on entry and the size of the block on success; a
    // block larger than the capacity is a size error and nothing is written.
    virtual bool getStructuredData(uint32_t id, void* data, uint32_t* size) = 0;
    // Chunked transfers report progress to a callback that must not be empty. With async set
    // they run in the background and return true once started; otherwise they return when done.
    // A second transfer while a background one runs is refused with false, unreported.
    virtual bool setRawData(KXGlobalUnifiedProperty id, const void* data, uint32_t size,
                            TransferProgressCallback callback, bool async) = 0;
    virtual bool getRawData(KXGlobalUnifiedProperty id, ChunkReadCallback callback, bool async) = 0;
    virtual bool writeFlash(uint32_t offset, const void* data, uint32_t size, TransferProgressCallback callback,
                            bool async) = 0;
    virtual bool readFlash(uint32_t offset, uint32_t size, ChunkReadCallback callback, bool async) = 0;
    virtual bool writeAHB(uint32_t reg, uint32_t mask, uint32_t value) = 0;
    virtual bool readAHB(uint32_t reg, uint32_t mask, uint32_t* value) = 0;
    virtual bool writeI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t value) = 0;
    virtual bool readI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t* value) = 0;
    // Round-trip time in ms (at least 1 after a successful sync); 0 when the device does not take part.
    virtual uint64_t syncDeviceTime() = 0;
    // {0, 0} when the device does not take part.
    virtual DeviceTimeRecord getDeviceTime() = 0;

    virtual ~IHostProtocol() = default;
};

}  // namespace libkxsensor
