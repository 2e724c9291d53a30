// A camera started in its boot loader (products 0x0501 and 0x0401): it only takes firmware.
#pragma once

#include <memory>

#include "core/device/AbstractDevice.hpp"

namespace libkxsensor {

// Shows only its vendor interface: a command channel of the QP2600 variant with the bulk file
// transfer, no sensors, an empty property table and no monitor. Flash, AHB and I2C requests
// reach the camera; every property and data request is refused by the table.
class BootDevice final : public AbstractDevice {
public:
    BootDevice(std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal> platform,
               const std::shared_ptr<DeviceInfo>& info);
    ~BootDevice() override;

    // The matched record; the boot loader has no version record to read.
    std::shared_ptr<DeviceInfo> getDeviceInfo() override { return deviceInfo_; }
    bool deviceUpgrade(std::string path, UpgradeCallback callback, bool async) override;

private:
    void initCommand() override;
    void initSensors() override {}
    void initProperties() override { properties_.clear(); }
    void loadDefaultStreamProfiles() override {}
};

}  // namespace libkxsensor
