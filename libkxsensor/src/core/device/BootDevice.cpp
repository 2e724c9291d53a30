// The boot-loader device: its command channel over each vendor interface and its upgrade.
#include "core/device/BootDevice.hpp"

#include "core/command/VendorUsbHostProtocolForQP2600.hpp"
#include "core/device/CommandChannel.hpp"
#include "core/device/firmware/FirmwareUpgrade.hpp"
#include "platform/pal/KxPal.hpp"

namespace libkxsensor {

BootDevice::BootDevice(std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal> platform,
                       const std::shared_ptr<DeviceInfo>& info)
    : AbstractDevice(std::move(manager), std::move(platform), info) {
    initCommand();
}

BootDevice::~BootDevice() = default;

void BootDevice::initCommand() {
    command_ = lastVendorCommand<VendorUsbHostProtocolForQP2600>(*platform_, deviceInfo_->usbInfos);
}

bool BootDevice::deviceUpgrade(std::string path, UpgradeCallback callback, bool async) {
    return upgradeFirmware(*command_, path, callback, async, UpgradeReporting::Quilo2);
}

}  // namespace libkxsensor
