// The second-generation structured-light camera (product 0x0660).
#pragma once

#include <cstdint>
#include <memory>

#include "core/device/AbstractDevice.hpp"
#include "core/device/DepthValueLimitRange.hpp"

namespace libkxsensor {

namespace pal {
class UvcDevice;
}

// Speaks the QP2600 variant over the depth interface's extension unit, or over the vendor
// interface when the unit does not answer; its sensors count time at 1 MHz and it takes part
// in device time synchronisation. The camera's depth unit (property 75) sets the depth
// sensor's value scale.
class Quilo2Device final : public AbstractDevice {
public:
    Quilo2Device(std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal> platform,
                 const std::shared_ptr<DeviceInfo>& info);
    ~Quilo2Device() override;

    // 18 is the software IR mirror; 75 goes to the depth sensors' value scale, not to the camera.
    void setDeviceProperty(uint32_t id, uint32_t value) override;
    void getDeviceProperty(uint32_t id, uint32_t* value) override;
    // 3500 is the depth value limit range.
    void setStructuredData(uint32_t id, const void* data, uint32_t size) override;
    void getStructuredData(uint32_t id, void* data, uint32_t* size) override;

    bool isSyncDeviceTimeSupported() override { return true; }
    bool deviceUpgrade(std::string path, UpgradeCallback callback, bool async) override;

    KXCameraIntrinsic getCameraIntrinsic(kx_sensor_type type) override { return readCameraIntrinsic(type); }
    KXCameraDistortion getCameraDistortion(kx_sensor_type type) override { return readCameraDistortion(type); }
    KXD2CTransform getD2CTransform() override { return readD2CTransform(); }

    // The depth value scale of a depth-unit code: 0.025, 0.05, -, 0.1, 0.2, 0.4; any other 1.0.
    static float depthUnitScale(uint32_t unit);

private:
    void resetDepthProcessParam() override;
    void initCommand() override;
    void initSensors() override;
    void initProperties() override;
    void loadDefaultStreamProfiles() override {}
    // Hands the camera's depth unit to the first depth sensor; a failed read keeps scale 1.0.
    void applyDepthUnit();
    // A colour or IR sensor over the first matching UVC interface; null when there is none.
    template <class Sensor>
    std::shared_ptr<ISensor> videoSensor(const std::function<bool(const pal::UvcDeviceInfo&)>& matches) const;

    DepthValueLimitRange depthValueLimitRange_;
    uint32_t timestampFrequency_ = 1000000;
    std::shared_ptr<pal::UvcDevice> commandUvcDevice_;
};

}  // namespace libkxsensor
