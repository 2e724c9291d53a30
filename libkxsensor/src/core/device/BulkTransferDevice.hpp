// The common part of the families that take files and images over the bulk pipe, poll the
// camera's status of each transfer and run a device-state monitor.
#pragma once

#include <memory>
#include <string>

#include "core/device/AbstractDevice.hpp"
#include "core/device/TransferWorkers.hpp"

namespace libkxsensor {

// Owns the transfer workers, whose status reads go through the device's own structured-data
// read (its property table first). A family constructor calls build(); its destructor calls
// stopThreads() first, before any of its members go.
class BulkTransferDevice : public AbstractDevice {
public:
    bool deviceUpgrade(std::string path, UpgradeCallback callback, bool async) override;
    bool sendFile(std::string sourcePath, std::string destinationPath, FileTransferCallback callback,
                  bool async) override;

protected:
    BulkTransferDevice(std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal> platform,
                       const std::shared_ptr<DeviceInfo>& info);
    ~BulkTransferDevice() override;

    // The family's table, command channel, depth defaults and sensors, then the monitor.
    void build();
    // Cuts a running transfer short and ends the monitor, waiting for both.
    void stopThreads();

    // Soft filter off, maximum difference 60, maximum speckle size 480, filter type 1, everything
    // else 0; the run-length switch keeps the value it had.
    void resetDepthProcessParam() override;
    void loadDefaultStreamProfiles() override {}

private:
    const TransferPacing pacing_;
    TransferWorkers transfers_;
};

}  // namespace libkxsensor
