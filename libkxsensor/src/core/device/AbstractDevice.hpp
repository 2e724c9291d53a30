// The common base of every camera family: the device's record, sensors, command channel,
// property table and software depth settings, and the default of every device operation.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/device/DepthProcessParam.hpp"
#include "core/device/DeviceInfo.hpp"
#include "core/device/DeviceStateWatch.hpp"
#include "core/device/IDevice.hpp"
#include "core/device/PropertyPermission.hpp"
#include "core/device/VersionRecord.hpp"

namespace libkxsensor {

class DeviceCommand;
class DeviceManager;

namespace pal {
class KxPal;
}

// A family's constructor fills the table, the command channel and the sensor list through the
// hooks below, in its own order; the base opens nothing. Property and data requests check the
// table, then go by id range to the command channel or to the software settings.
//
// Locks: versionMutex_ (the one-time version read) is held across its request to the command
// channel and never with a lock of the state watch.
class AbstractDevice : public IDevice {
public:
    // Works on its own copy of `info`. `manager` may be empty (a device made outside a manager).
    AbstractDevice(std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal> platform,
                   const std::shared_ptr<DeviceInfo>& info);
    // Stops the state monitor, then tells the manager that the camera may be opened again.
    ~AbstractDevice() override;

    AbstractDevice(const AbstractDevice&) = delete;
    AbstractDevice& operator=(const AbstractDevice&) = delete;

    // The first call with a command channel reads the version record once and takes the
    // device's name, firmware version and serial from it; a failed read keeps the matched ones.
    std::shared_ptr<DeviceInfo> getDeviceInfo() override;
    std::vector<std::shared_ptr<ISensor>> getSensorList() override;

    bool isPropertySupported(uint32_t id) override;
    uint32_t getSupportedPropertyCount() override;
    uint32_t getSupportedProperty(uint32_t index) override;
    void setDeviceProperty(uint32_t id, uint32_t value) override;
    void getDeviceProperty(uint32_t id, uint32_t* value) override;
    void getDevicePropertyRange(uint32_t id, KXIntPropertyRange* range) override;
    void setStructuredData(uint32_t id, const void* data, uint32_t size) override;
    void getStructuredData(uint32_t id, void* data, uint32_t* size) override;
    bool setRawData(uint32_t id, const void* data, uint32_t size, TransferProgressCallback callback,
                    bool async) override;
    bool getRawData(uint32_t id, ChunkReadCallback callback, bool async) override;
    bool writeFlash(uint32_t offset, const void* data, uint32_t size, TransferProgressCallback callback,
                    bool async) override;
    bool readFlash(uint32_t offset, uint32_t size, ChunkReadCallback callback, bool async) override;
    bool writeAHB(uint32_t reg, uint32_t mask, uint32_t value) override;
    bool readAHB(uint32_t reg, uint32_t mask, uint32_t* value) override;
    bool writeI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t value) override;
    bool readI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t* value) override;

    uint64_t syncDeviceTime() override;
    bool isSyncDeviceTimeSupported() override { return false; }
    void getDeviceDefault() override;
    void enableAdvanceMode() override;
    void enableEngineering() override;

    std::shared_ptr<ISensor> getSensor(kx_sensor_type type) override;
    DepthProcessParam getDepthProcessParam() override { return depthProcessParam_; }
    std::vector<uint32_t> getFrameSyncSensorTypes() override { return {KX_SENSOR_COLOR, KX_SENSOR_DEPTH}; }

    DEVICE_STATE getDeviceState() override;
    uint32_t setDeviceStateChangedCallback(DeviceStateCallback callback) override;
    void clearDeviceStateChangedCallbacks() override;
    void removeDeviceStateChangedCallback(uint32_t id) override;

    bool deviceUpgrade(std::string path, UpgradeCallback callback, bool async) override;
    bool sendFile(std::string sourcePath, std::string destinationPath, FileTransferCallback callback,
                  bool async) override;

    KXCameraIntrinsic getCameraIntrinsic(kx_sensor_type type) override;
    KXCameraDistortion getCameraDistortion(kx_sensor_type type) override;
    KXD2CTransform getD2CTransform() override;

protected:
    // The family hooks, called by the family constructors only.
    virtual void resetDepthProcessParam() {}
    virtual void initCommand() = 0;
    virtual void initSensors() = 0;
    virtual void initProperties() = 0;
    virtual void loadDefaultStreamProfiles() = 0;
    // True when the id is in the table with a permission that shares a bit with `needed`;
    // otherwise raises unsupported_operation_exception.
    virtual bool checkPropertyPermission(uint32_t id, PropertyPermission needed);

    // Adds the entries in order; an id listed again keeps its first permission.
    void addProperties(std::initializer_list<PropertyEntry> entries);
    // The Quilo families serve the camera's IR mirror (18) as the software IR mirror (3005).
    static uint32_t withSoftwareIrMirror(uint32_t id) {
        return id == KX_DEVICE_PROPERTY_IR_MIRROR_BOOL ? uint32_t{KX_SDK_PROPERTY_IR_MIRROR_BOOL} : id;
    }
    // Hands the software settings to the depth sensor, when it is a structured-light one.
    void applyDepthProcessParam();
    // The first sensor of the type in creation order.
    std::shared_ptr<ISensor> firstSensor(kx_sensor_type type) const;
    // The first UVC interface of the device's record that matches; null when none does.
    const pal::UvcDeviceInfo* firstUvcInterface(const std::function<bool(const pal::UvcDeviceInfo&)>& matches) const;
    // Appends what `make` builds (null: nothing); a failure is logged at ERROR as
    // `failureMessage` and adds nothing.
    void addSensor(const char* failureMessage, const std::function<std::shared_ptr<ISensor>()>& make);

    // The readers of the camera-parameter block for the families that have one. A mirror flag
    // that cannot be read (the family or the sensor does not support it) counts as not mirrored.
    KXCameraIntrinsic readCameraIntrinsic(kx_sensor_type type);
    KXCameraDistortion readCameraDistortion(kx_sensor_type type);
    KXD2CTransform readD2CTransform();

    // The device-state monitor of a family that runs one: while a state callback is registered
    // it reads the device state every period and reports it to the watch. stopStateMonitor ends
    // and joins it; a family calls it first in its own destructor, before its members go.
    // Called on the monitor's own thread (a callback dropped the device's last reference) it
    // lets the thread go, which then ends touching only the watch.
    void startDeviceStateMonitor(std::chrono::milliseconds period);
    void stopStateMonitor();
    // The colour sensor; raises unsupported_operation_exception when the device has none.
    ISensor& colorSensor();

    std::shared_ptr<pal::KxPal> platform_;
    std::shared_ptr<DeviceInfo> deviceInfo_;
    bool versionsRead_ = false;
    std::vector<std::shared_ptr<ISensor>> sensors_;
    std::shared_ptr<DeviceCommand> command_;
    std::map<uint32_t, PropertyPermission> properties_;
    DepthProcessParam depthProcessParam_;
    VersionRecord versionRecord_{};
    std::thread stateMonitor_;
    const std::shared_ptr<DeviceStateWatch> stateWatch_ = std::make_shared<DeviceStateWatch>();
    std::shared_ptr<DeviceManager> manager_;

private:
    DeviceCommand& command();
    void setSoftwareProperty(uint32_t id, uint32_t value);
    void getSoftwareProperty(uint32_t id, uint32_t* value);
    void getSoftwarePropertyRange(uint32_t id, KXIntPropertyRange* range);
    // The IR sensor that serves the software mirror; logs and gives null when there is none.
    std::shared_ptr<ISensor> mirrorSensor(uint32_t id) const;
    bool depthMirrored();
    bool colorMirrored();
    void monitorDeviceState(DeviceStateWatch& watch, std::chrono::milliseconds period);
    // At least kCameraParameterSize bytes of structured data 1001.
    std::vector<uint8_t> readCameraParameters();

    std::mutex versionMutex_;
};

}  // namespace libkxsensor
