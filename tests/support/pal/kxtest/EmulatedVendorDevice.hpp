#pragma once

#include <memory>

#include "kxemu/VendorControlEndpoint.hpp"
#include "platform/pal/usbvendor/VendorDevice.hpp"

namespace kxtest {

// A vendor-interface device whose control transfers reach an emulated camera's endpoint: an
// IN reads into 512 bytes. It has no bulk pipe.
class EmulatedVendorDevice : public libkxsensor::pal::VendorDevice {
public:
    explicit EmulatedVendorDevice(std::shared_ptr<kxemu::VendorControlEndpoint> endpoint);

    bool open() override { return true; }
    bool close() override { return true; }
    bool sendControlData(const std::vector<uint8_t>& data) override;
    bool receiveControlData(std::vector<uint8_t>& data) override;
    bool sendBulkData(const std::vector<uint8_t>&) override { return false; }

private:
    std::shared_ptr<kxemu::VendorControlEndpoint> endpoint_;
};

}  // namespace kxtest
