// The Bellwick camera (product 0x0630): UVC streams and a bulk-only vendor interface.
#pragma once

#include <memory>

#include "core/device/BulkTransferDevice.hpp"

namespace libkxsensor {

class IFirmware;

// Streams depth, IR and colour over UVC and takes files and firmware images over the bulk pipe
// of its vendor interface. Its command channel has no request protocol and its property table
// is empty, so every request is refused, and a transfer sends its file and then cannot read the
// camera's status: it ends with the time-out report, never with a success. Runs the transfer
// workers and the device-state monitor.
class BellwickUvcDevice final : public BulkTransferDevice {
public:
    BellwickUvcDevice(std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal> platform,
                      const std::shared_ptr<DeviceInfo>& info);
    // Stops a running transfer and the monitor before the members go.
    ~BellwickUvcDevice() override;

    // Raises std::runtime_error "firmware is not valid " when the image is not valid.
    void checkFirmware(const std::shared_ptr<IFirmware>& firmware);

private:
    void initCommand() override;
    void initSensors() override;
    void initProperties() override { properties_.clear(); }
};

}  // namespace libkxsensor
