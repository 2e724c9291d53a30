// The interface every opened camera implements, whatever its family.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/command/IHostProtocol.hpp"
#include "core/device/DepthProcessParam.hpp"
#include "kavrix/KXTypes.h"

namespace libkxsensor {

class DeviceInfo;
class ISensor;

using DeviceStateCallback = std::function<void(DEVICE_STATE)>;
using UpgradeCallback = std::function<void(KXUpgradeState, const char* message, uint8_t percent)>;
using FileTransferCallback = std::function<void(KXFileTranState, const char* message, uint8_t percent)>;

// Devices are shared objects; the device manager holds each open one weakly. Every operation
// runs on the caller's thread.
class IDevice {
public:
    virtual std::shared_ptr<DeviceInfo> getDeviceInfo() = 0;
    virtual std::vector<std::shared_ptr<ISensor>> getSensorList() = 0;

    virtual bool isPropertySupported(uint32_t id) = 0;
    virtual uint32_t getSupportedPropertyCount() = 0;
    virtual uint32_t getSupportedProperty(uint32_t index) = 0;
    virtual void setDeviceProperty(uint32_t id, uint32_t value) = 0;
    virtual void getDeviceProperty(uint32_t id, uint32_t* value) = 0;
    virtual void getDevicePropertyRange(uint32_t id, KXIntPropertyRange* range) = 0;
    virtual void setStructuredData(uint32_t id, const void* data, uint32_t size) = 0;
    // `size` is the buffer's capacity in and the size of the answer out.
    virtual void getStructuredData(uint32_t id, void* data, uint32_t* size) = 0;
    virtual bool setRawData(uint32_t id, const void* data, uint32_t size, TransferProgressCallback callback,
                            bool async) = 0;
    virtual bool getRawData(uint32_t id, ChunkReadCallback callback, bool async) = 0;
    virtual bool writeFlash(uint32_t offset, const void* data, uint32_t size, TransferProgressCallback callback,
                            bool async) = 0;
    virtual bool readFlash(uint32_t offset, uint32_t size, ChunkReadCallback callback, bool async) = 0;
    virtual bool writeAHB(uint32_t reg, uint32_t mask, uint32_t value) = 0;
    virtual bool readAHB(uint32_t reg, uint32_t mask, uint32_t* value) = 0;
    virtual bool writeI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t value) = 0;
    virtual bool readI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t* value) = 0;

    // Round trip in milliseconds.
    virtual uint64_t syncDeviceTime() = 0;
    virtual bool isSyncDeviceTimeSupported() = 0;
    virtual void getDeviceDefault() = 0;
    virtual void enableAdvanceMode() = 0;
    virtual void enableEngineering() = 0;

    // The last sensor of the type; empty when there is none.
    virtual std::shared_ptr<ISensor> getSensor(kx_sensor_type type) = 0;
    virtual DepthProcessParam getDepthProcessParam() = 0;
    virtual std::vector<uint32_t> getFrameSyncSensorTypes() = 0;

    virtual DEVICE_STATE getDeviceState() = 0;
    // Ids start at 1 and are never reused.
    virtual uint32_t setDeviceStateChangedCallback(DeviceStateCallback callback) = 0;
    virtual void clearDeviceStateChangedCallbacks() = 0;
    // Removes the one callback with the id; an unknown id does nothing.
    virtual void removeDeviceStateChangedCallback(uint32_t id) = 0;

    virtual bool deviceUpgrade(std::string path, UpgradeCallback callback, bool async) = 0;
    virtual bool sendFile(std::string sourcePath, std::string destinationPath, FileTransferCallback callback,
                          bool async) = 0;

    virtual KXCameraIntrinsic getCameraIntrinsic(kx_sensor_type type) = 0;
    virtual KXCameraDistortion getCameraDistortion(kx_sensor_type type) = 0;
    virtual KXD2CTransform getD2CTransform() = 0;

    virtual ~IDevice() = default;
};

}  // namespace libkxsensor
