// The Bellwick device: its bulk-only command channel, its sensors and its transfers.
#include "core/device/BellwickUvcDevice.hpp"

#include <stdexcept>

#include "core/command/DeviceCommand.hpp"
#include "core/command/VendorUsbBulkFileTransfer.hpp"
#include "core/device/TofDepthDefaults.hpp"
#include "core/device/firmware/IFirmware.hpp"
#include "core/sensor/UvcDepthSensor.hpp"
#include "core/sensor/UvcIrSensor.hpp"
#include "core/sensor/UvcRgbSensor.hpp"
#include "platform/pal/KxPal.hpp"

namespace libkxsensor {

BellwickUvcDevice::BellwickUvcDevice(std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal> platform,
                                     const std::shared_ptr<DeviceInfo>& info)
    : AbstractDevice(std::move(manager), std::move(platform), info),
      transfers_([this](uint32_t id, void* data, uint32_t* size) { getStructuredData(id, data, size); },
                 transferPacing()) {
    initProperties();
    initCommand();
    resetDepthProcessParam();
    initSensors();
    startDeviceStateMonitor(transferPacing().monitorPeriod);
}

BellwickUvcDevice::~BellwickUvcDevice() {
    transfers_.stop();
    stopStateMonitor();
}

void BellwickUvcDevice::initCommand() {
    if (deviceInfo_->usbInfos.empty()) {
        throw std::runtime_error("create vendor command failed.");
    }
    for (const pal::UsbDeviceInfo& record : deviceInfo_->usbInfos) {
        std::shared_ptr<pal::VendorDevice> vendor = platform_->createUsbDevice(record);
        // An empty result is no vendor interface: it gives no channel.
        if (!vendor) {
            continue;
        }
        command_ = std::make_shared<DeviceCommand>();
        command_->setBulkFileTransfer(std::make_shared<VendorUsbBulkFileTransfer>(vendor));
    }
    if (!command_) {
        throw std::runtime_error("create vendor command failed.");
    }
}

void BellwickUvcDevice::resetDepthProcessParam() { resetTofDepthProcessParam(depthProcessParam_); }

void BellwickUvcDevice::initSensors() {
    const auto over = [this](uint16_t mi) -> std::shared_ptr<pal::UvcDevice> {
        const pal::UvcDeviceInfo* record = firstUvcInterface([mi](const pal::UvcDeviceInfo& r) { return r.mi == mi; });
        return record == nullptr ? nullptr : platform_->createUvcDevice(*record);
    };
    addSensor("createDepthSensor failed!", [&]() -> std::shared_ptr<ISensor> {
        auto device = over(3);
        return device ? std::make_shared<UvcDepthSensor>(device, depthProcessParam_) : nullptr;
    });
    addSensor("createIrSensor failed!", [&]() -> std::shared_ptr<ISensor> {
        auto device = over(5);
        return device ? std::make_shared<UvcIrSensor>(device) : nullptr;
    });
    addSensor("createRgbSensor failed!", [&]() -> std::shared_ptr<ISensor> {
        auto device = over(1);
        return device ? std::make_shared<UvcRgbSensor>(device) : nullptr;
    });
}

void BellwickUvcDevice::checkFirmware(const std::shared_ptr<IFirmware>& firmware) {
    if (!firmware->isValid()) {
        throw std::runtime_error("firmware is not valid ");
    }
}

bool BellwickUvcDevice::deviceUpgrade(std::string path, UpgradeCallback callback, bool async) {
    return transfers_.deviceUpgrade(command_, std::move(path), std::move(callback), async);
}

bool BellwickUvcDevice::sendFile(std::string sourcePath, std::string destinationPath, FileTransferCallback callback,
                                 bool async) {
    return transfers_.sendFile(command_, std::move(sourcePath), std::move(destinationPath), std::move(callback), async);
}

}  // namespace libkxsensor
