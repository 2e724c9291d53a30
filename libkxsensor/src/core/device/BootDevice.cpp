// The boot-loader device: its command channel over each vendor interface and its upgrade.
#include "core/device/BootDevice.hpp"

#include <stdexcept>

#include "core/command/DeviceCommand.hpp"
#include "core/command/VendorUsbBulkFileTransfer.hpp"
#include "core/command/VendorUsbHostProtocolForQP2600.hpp"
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
    for (const pal::UsbDeviceInfo& record : deviceInfo_->usbInfos) {
        std::shared_ptr<pal::VendorDevice> vendor = platform_->createUsbDevice(record);
        // An empty result is no vendor interface: it gives no channel.
        if (!vendor) {
            continue;
        }
        command_ = std::make_shared<DeviceCommand>();
        command_->setProtocol(std::make_shared<VendorUsbHostProtocolForQP2600>(vendor));
        command_->setBulkFileTransfer(std::make_shared<VendorUsbBulkFileTransfer>(vendor));
    }
    if (!command_) {
        throw std::runtime_error("create vendor command failed.");
    }
}

bool BootDevice::deviceUpgrade(std::string path, UpgradeCallback callback, bool async) {
    return upgradeFirmware(*command_, path, callback, async, UpgradeReporting::Quilo2);
}

}  // namespace libkxsensor
