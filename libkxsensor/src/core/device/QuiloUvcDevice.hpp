// The first-generation structured-light cameras: a depth/IR part and a colour part behind one hub.
#pragma once

#include <cstdint>
#include <memory>

#include "core/device/AbstractDevice.hpp"
#include "core/device/DepthValueLimitRange.hpp"

namespace libkxsensor {

namespace pal {
class UvcDevice;
}

// Speaks the QP2000 variant over the depth interface's extension unit, or over the vendor
// interface when the unit does not answer. Its depth settings come from the camera and the
// built-in defaults, its default stream profiles from the configuration file.
class QuiloUvcDevice final : public AbstractDevice {
public:
    QuiloUvcDevice(std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal> platform,
                   const std::shared_ptr<DeviceInfo>& info);
    ~QuiloUvcDevice() override;

    // 18 is the software IR mirror; 81 and 82 are bits 0 and 1 of the colour part's roll control.
    void setDeviceProperty(uint32_t id, uint32_t value) override;
    void getDeviceProperty(uint32_t id, uint32_t* value) override;
    // 3500 is the depth value limit range; 1039 the parameters inside raw data 4015.
    void setStructuredData(uint32_t id, const void* data, uint32_t size) override;
    void getStructuredData(uint32_t id, void* data, uint32_t* size) override;

    bool deviceUpgrade(std::string path, UpgradeCallback callback, bool async) override;

    KXCameraIntrinsic getCameraIntrinsic(kx_sensor_type type) override { return readCameraIntrinsic(type); }
    KXCameraDistortion getCameraDistortion(kx_sensor_type type) override { return readCameraDistortion(type); }
    KXD2CTransform getD2CTransform() override { return readD2CTransform(); }

private:
    void resetDepthProcessParam() override;
    void initCommand() override;
    void initSensors() override;
    void initProperties() override;
    void loadDefaultStreamProfiles() override;

    void createDepthSensor();
    void createIrSensor();
    void createColorSensor();
    // The colour part's roll control; raises when the camera has no colour part.
    int32_t readColorRoll();
    void writeColorRoll(int32_t roll);
    void readTemperatureCompensation(void* data, uint32_t* size);
    void writeTemperatureCompensation(const void* data, uint32_t size);

    DepthValueLimitRange depthValueLimitRange_;
    std::shared_ptr<pal::UvcDevice> commandUvcDevice_;
    // Kept for the roll control, which the colour sensor does not serve.
    std::shared_ptr<pal::UvcDevice> colorUvcDevice_;
};

}  // namespace libkxsensor
