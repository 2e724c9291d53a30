// The time-of-flight cameras with an inertial unit (products 0x053E, 0x062E, 0x0635, 0x0638, 0x0668).
#pragma once

#include <cstdint>
#include <memory>

#include "core/device/BulkTransferDevice.hpp"

namespace libkxsensor {

namespace pal {
class HidDevice;
class UvcDevice;
}  // namespace pal

// Speaks the base request protocol over the vendor interface, with the bulk file transfer, or
// over the depth interface's extension unit when the camera shows no vendor interface (or it
// does not open). Depth, IR and colour stream over UVC, the accelerometer and the gyroscope over
// one HID device. Runs the transfer workers and the device-state monitor.
class TofUvcDevice final : public BulkTransferDevice {
public:
    TofUvcDevice(std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal> platform,
                 const std::shared_ptr<DeviceInfo>& info);
    // Stops a running transfer and the monitor before the members go.
    ~TofUvcDevice() override;

    // 81 and 82 are bits 0 and 1 of the colour sensor's roll (2011); without a colour sensor they
    // raise unsupported_operation_exception.
    void setDeviceProperty(uint32_t id, uint32_t value) override;
    void getDeviceProperty(uint32_t id, uint32_t* value) override;

    bool isSyncDeviceTimeSupported() override { return true; }

    KXCameraIntrinsic getCameraIntrinsic(kx_sensor_type type) override { return readCameraIntrinsic(type); }
    KXCameraDistortion getCameraDistortion(kx_sensor_type type) override { return readCameraDistortion(type); }
    KXD2CTransform getD2CTransform() override { return readD2CTransform(); }

private:
    void initCommand() override;
    void initSensors() override;
    void initProperties() override;
    // The depth interface's device, opened once for the extension unit and the depth sensor.
    std::shared_ptr<pal::UvcDevice> depthUvcDevice(const pal::UvcDeviceInfo& record);

    std::shared_ptr<pal::UvcDevice> depthUvcDevice_;
    std::shared_ptr<pal::HidDevice> hidDevice_;
};

}  // namespace libkxsensor
