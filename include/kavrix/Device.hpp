// The attached cameras (DeviceList), one camera's record (DeviceInfo) and an opened camera
// (Device) with its properties, data transfers, registers, firmware, files, state and calibration.
#ifndef KAVRIX_DEVICE_HPP
#define KAVRIX_DEVICE_HPP

#include <cstdint>
#include <functional>
#include <memory>

#include <kavrix/KXExport.h>
#include <kavrix/KXTypes.h>
#include <kavrix/Sensor.hpp>

namespace kx {

struct DeviceListImpl;
struct DeviceInfoImpl;
struct DeviceImpl;
class Device;
class Pipeline;

// Texts returned by the accessors stay valid while the list lives. An index at or past
// deviceCount() raises std::runtime_error "index out of range!".
class KX_API DeviceList {
public:
    explicit DeviceList(std::unique_ptr<DeviceListImpl> impl);
    virtual ~DeviceList();

    uint32_t deviceCount();
    const char* name(uint32_t index);
    int32_t pid(uint32_t index);
    int32_t vid(uint32_t index);
    const char* uid(uint32_t index);
    // Opens the camera; empty for an index at or past deviceCount().
    std::shared_ptr<Device> getDevice(uint32_t index);

private:
    DeviceList(const DeviceList&);
    DeviceList& operator=(const DeviceList&);

    std::unique_ptr<DeviceListImpl> impl_;
};

// Texts stay valid while the object lives.
class KX_API DeviceInfo {
public:
    explicit DeviceInfo(std::unique_ptr<DeviceInfoImpl> impl);
    virtual ~DeviceInfo();

    const char* name();
    int32_t pid();
    int32_t vid();
    const char* uid();
    const char* serialNumber();
    const char* firmwareVersion();
    const char* usbType();

private:
    DeviceInfo(const DeviceInfo&);
    DeviceInfo& operator=(const DeviceInfo&);

    std::unique_ptr<DeviceInfoImpl> impl_;
};

// An opened camera; it stays open while any object, handle or pipeline refers to it.
class KX_API Device {
public:
    typedef std::function<void(KXDataTranState state, KXDataChunk* chunk)> GetDataCallback;
    typedef std::function<void(KXDataTranState state, uint8_t percent)> SetDataCallback;
    typedef std::function<void(KXUpgradeState state, const char* message, uint8_t percent)> UpgradeCallback;
    typedef std::function<void(KXFileTranState state, const char* message, uint8_t percent)> SendFileCallback;
    typedef std::function<void(DEVICE_STATE state)> DeviceStateChangedCallback;

    explicit Device(std::unique_ptr<DeviceImpl> impl);
    virtual ~Device();

    std::shared_ptr<DeviceInfo> getDeviceInfo();
    std::shared_ptr<SensorList> getSensorList();
    // Empty when the camera has no sensor of the type.
    std::shared_ptr<Sensor> getSensor(kx_sensor_type type);

    bool isPropertySupported(KXGlobalUnifiedProperty propertyId);
    uint32_t getSupportedPropertyCount();
    // Index at or past the count: std::runtime_error "index out of range!".
    KXGlobalUnifiedPropertyItem getSupportedProperty(uint32_t index);
    bool getBoolProperty(KXGlobalUnifiedProperty propertyId);
    int32_t getIntProperty(KXGlobalUnifiedProperty propertyId);
    float getFloatProperty(KXGlobalUnifiedProperty propertyId);
    void setBoolProperty(KXGlobalUnifiedProperty propertyId, bool value);
    void setIntProperty(KXGlobalUnifiedProperty propertyId, int32_t value);
    void setFloatProperty(KXGlobalUnifiedProperty propertyId, float value);
    KXIntPropertyRange getIntPropertyRange(KXGlobalUnifiedProperty propertyId);
    KXFloatPropertyRange getFloatPropertyRange(KXGlobalUnifiedProperty propertyId);
    KXBoolPropertyRange getBoolPropertyRange(KXGlobalUnifiedProperty propertyId);

    // *size is the buffer's capacity in and the size of the answer out; an answer that does not
    // fit fails.
    void getStructuredData(KXGlobalUnifiedProperty propertyId, void* data, uint32_t* size);
    void setStructuredData(KXGlobalUnifiedProperty propertyId, const void* data, uint32_t size);

    // Chunked transfers: with async true they run in the background and report through the
    // callback (an empty one is allowed) on the transfer's thread.
    bool getRawData(KXGlobalUnifiedProperty propertyId, GetDataCallback callback, bool async = false);
    bool setRawData(KXGlobalUnifiedProperty propertyId, const void* data, uint32_t size, SetDataCallback callback,
                    bool async = false);
    bool readFlash(uint32_t offset, uint32_t size, GetDataCallback callback, bool async = false);
    bool writeFlash(uint32_t offset, const void* data, uint32_t size, SetDataCallback callback, bool async = false);

    void readAHB(uint32_t reg, uint32_t mask, uint32_t* value);
    void writeAHB(uint32_t reg, uint32_t mask, uint32_t value);
    void readI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t* value);
    void writeI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t value);

    // The round trip of the synchronisation in milliseconds.
    uint64_t syncDeviceTime();
    bool deviceUpgrade(const char* filePath, UpgradeCallback callback, bool async = false);
    bool sendFile(const char* filePath, const char* dstPath, SendFileCallback callback, bool async = false);

    DEVICE_STATE getDeviceState();
    // Adds one more callback (an empty one is refused); it stays until the device goes.
    void setDeviceStateChangedCallback(DeviceStateChangedCallback callback);

    KXCameraIntrinsic getCameraIntrinsic(kx_sensor_type sensorType);
    KXCameraDistortion getCameraDistortion(kx_sensor_type sensorType);
    KXD2CTransform getD2CTransform();

private:
    friend class Pipeline;

    Device(const Device&);
    Device& operator=(const Device&);

    std::unique_ptr<DeviceImpl> impl_;
};

}  // namespace kx

#endif
