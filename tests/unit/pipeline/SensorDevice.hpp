// A device double made of the sensors a test gives it, for the pipeline tests.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "core/device/DeviceInfo.hpp"
#include "core/device/IDevice.hpp"

namespace kxtest {

// A device made of the sensors a test gives it, with a device info of the product id given, and
// the device-state callback registry of the real ones. Every command-channel operation raises
// not_implemented_exception. Thread-safe.
class SensorDevice : public libkxsensor::IDevice {
public:
    explicit SensorDevice(std::vector<std::shared_ptr<libkxsensor::ISensor>> sensors, int32_t pid = 0x0660);

    std::shared_ptr<libkxsensor::DeviceInfo> getDeviceInfo() override { return info_; }
    std::vector<std::shared_ptr<libkxsensor::ISensor>> getSensorList() override { return sensors_; }
    std::shared_ptr<libkxsensor::ISensor> getSensor(kx_sensor_type type) override;
    std::vector<uint32_t> getFrameSyncSensorTypes() override { return {KX_SENSOR_COLOR, KX_SENSOR_DEPTH}; }

    uint32_t setDeviceStateChangedCallback(libkxsensor::DeviceStateCallback callback) override;
    void clearDeviceStateChangedCallbacks() override;
    void removeDeviceStateChangedCallback(uint32_t id) override;
    // The ids of the callbacks registered now, ascending.
    std::vector<uint32_t> stateCallbackIds() const;

    bool isPropertySupported(uint32_t) override { return false; }
    uint32_t getSupportedPropertyCount() override { return 0; }
    uint32_t getSupportedProperty(uint32_t) override { unsupported(); }
    void setDeviceProperty(uint32_t, uint32_t) override { unsupported(); }
    void getDeviceProperty(uint32_t, uint32_t*) override { unsupported(); }
    void getDevicePropertyRange(uint32_t, KXIntPropertyRange*) override { unsupported(); }
    void setStructuredData(uint32_t, const void*, uint32_t) override { unsupported(); }
    void getStructuredData(uint32_t, void*, uint32_t*) override { unsupported(); }
    bool setRawData(uint32_t, const void*, uint32_t, libkxsensor::TransferProgressCallback, bool) override {
        unsupported();
    }
    bool getRawData(uint32_t, libkxsensor::ChunkReadCallback, bool) override { unsupported(); }
    bool writeFlash(uint32_t, const void*, uint32_t, libkxsensor::TransferProgressCallback, bool) override {
        unsupported();
    }
    bool readFlash(uint32_t, uint32_t, libkxsensor::ChunkReadCallback, bool) override { unsupported(); }
    bool writeAHB(uint32_t, uint32_t, uint32_t) override { unsupported(); }
    bool readAHB(uint32_t, uint32_t, uint32_t*) override { unsupported(); }
    bool writeI2C(uint32_t, uint32_t, uint32_t, uint32_t) override { unsupported(); }
    bool readI2C(uint32_t, uint32_t, uint32_t, uint32_t*) override { unsupported(); }
    uint64_t syncDeviceTime() override { unsupported(); }
    bool isSyncDeviceTimeSupported() override { return false; }
    void getDeviceDefault() override { unsupported(); }
    void enableAdvanceMode() override { unsupported(); }
    void enableEngineering() override { unsupported(); }
    libkxsensor::DepthProcessParam getDepthProcessParam() override { return {}; }
    DEVICE_STATE getDeviceState() override { unsupported(); }
    bool deviceUpgrade(std::string, libkxsensor::UpgradeCallback, bool) override { return false; }
    bool sendFile(std::string, std::string, libkxsensor::FileTransferCallback, bool) override { return false; }
    KXCameraIntrinsic getCameraIntrinsic(kx_sensor_type) override { unsupported(); }
    KXCameraDistortion getCameraDistortion(kx_sensor_type) override { unsupported(); }
    KXD2CTransform getD2CTransform() override { unsupported(); }

private:
    [[noreturn]] static void unsupported();

    const std::vector<std::shared_ptr<libkxsensor::ISensor>> sensors_;
    const std::shared_ptr<libkxsensor::DeviceInfo> info_;
    mutable std::mutex mutex_;
    std::map<uint32_t, libkxsensor::DeviceStateCallback> callbacks_;
    uint32_t lastId_ = 0;
};

}  // namespace kxtest
