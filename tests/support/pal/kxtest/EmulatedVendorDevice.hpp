#pragma once

// A vendor-device double over an emulated camera's control endpoint.

#include <memory>

#include "kxemu/BulkOutEndpoint.hpp"
#include "kxemu/VendorControlEndpoint.hpp"
#include "platform/pal/usbvendor/VendorDevice.hpp"

namespace kxtest {

// A vendor-interface device whose control transfers reach an emulated camera's endpoint (an
// IN reads into 512 bytes) and whose bulk OUT transfers reach its bulk endpoint; without one,
// every bulk send fails.
class EmulatedVendorDevice : public libkxsensor::pal::VendorDevice {
public:
    explicit EmulatedVendorDevice(std::shared_ptr<kxemu::VendorControlEndpoint> endpoint,
                                  std::shared_ptr<kxemu::BulkOutEndpoint> bulkEndpoint = nullptr);

    bool open() override { return true; }
    bool close() override { return true; }
    bool sendControlData(const std::vector<uint8_t>& data) override;
    bool receiveControlData(std::vector<uint8_t>& data) override;
    bool sendBulkData(const std::vector<uint8_t>& data) override;

private:
    std::shared_ptr<kxemu::VendorControlEndpoint> endpoint_;
    std::shared_ptr<kxemu::BulkOutEndpoint> bulkEndpoint_;
};

}  // namespace kxtest
