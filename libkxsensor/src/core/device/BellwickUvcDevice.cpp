// The Bellwick device: its bulk-only command channel, its sensors and its transfers.
#include "core/device/BellwickUvcDevice.hpp"

#include <stdexcept>

#include "core/device/CommandChannel.hpp"
#include "core/device/firmware/IFirmware.hpp"
#include "core/sensor/UvcDepthSensor.hpp"
#include "core/sensor/UvcIrSensor.hpp"
#include "core/sensor/UvcRgbSensor.hpp"
#include "platform/pal/KxPal.hpp"

namespace libkxsensor {

BellwickUvcDevice::BellwickUvcDevice(std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal> platform,
                                     const std::shared_ptr<DeviceInfo>& info)
    : BulkTransferDevice(std::move(manager), std::move(platform), info) {
    build();
}

BellwickUvcDevice::~BellwickUvcDevice() { stopThreads(); }

void BellwickUvcDevice::initCommand() { command_ = lastVendorCommand<void>(*platform_, deviceInfo_->usbInfos); }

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

}  // namespace libkxsensor
