// The families with bulk transfers: their construction order, transfers, depth defaults and stop.
#include "core/device/BulkTransferDevice.hpp"

#include <utility>

namespace libkxsensor {

BulkTransferDevice::BulkTransferDevice(std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal> platform,
                                       const std::shared_ptr<DeviceInfo>& info)
    : AbstractDevice(std::move(manager), std::move(platform), info),
      pacing_(transferPacing()),
      transfers_([this](uint32_t id, void* data, uint32_t* size) { getStructuredData(id, data, size); }, pacing_) {}

BulkTransferDevice::~BulkTransferDevice() { stopThreads(); }

void BulkTransferDevice::build() {
    initProperties();
    initCommand();
    resetDepthProcessParam();
    initSensors();
    startDeviceStateMonitor(pacing_.monitorPeriod);
}

void BulkTransferDevice::stopThreads() {
    transfers_.stop();
    stopStateMonitor();
}

void BulkTransferDevice::resetDepthProcessParam() {
    const bool rleDecode = depthProcessParam_.rleDecode;
    depthProcessParam_ = DepthProcessParam{};
    depthProcessParam_.maxDiff = 60;
    depthProcessParam_.maxSpeckleSize = 480;
    depthProcessParam_.softFilterType = 1;
    depthProcessParam_.rleDecode = rleDecode;
}

bool BulkTransferDevice::deviceUpgrade(std::string path, UpgradeCallback callback, bool async) {
    return transfers_.deviceUpgrade(command_, std::move(path), std::move(callback), async);
}

bool BulkTransferDevice::sendFile(std::string sourcePath, std::string destinationPath, FileTransferCallback callback,
                                  bool async) {
    return transfers_.sendFile(command_, std::move(sourcePath), std::move(destinationPath), std::move(callback), async);
}

}  // namespace libkxsensor
