#pragma once

// A camera's vendor-specific interface over the USB backend.

#include <memory>

#include "platform/pal/usbvendor/UsbDeviceInfo.hpp"
#include "platform/pal/usbvendor/VendorDevice.hpp"

namespace libkxsensor::pal {

class UsbDevice;
class UsbEndpoint;
class UsbMessenger;

// A camera's vendor-specific interface: the first interface of class 0xFF of the device.
// Holds no lock: its users serialise their transfers.
class KxVendorDevice final : public VendorDevice {
public:
    // Opens the interface; throws std::runtime_error when it has none or cannot be opened.
    KxVendorDevice(std::shared_ptr<UsbDevice> usbDevice, const UsbDeviceInfo& info);

    // False once closed: the USB device is released by then.
    bool open() override;
    bool close() override;
    bool sendControlData(const std::vector<uint8_t>& data) override;
    bool receiveControlData(std::vector<uint8_t>& data) override;
    bool sendBulkData(const std::vector<uint8_t>& data) override;

    // The record the device was made for.
    const UsbDeviceInfo& info() const { return info_; }

private:
    UsbDeviceInfo info_;
    std::shared_ptr<UsbDevice> usbDevice_;
    std::shared_ptr<UsbMessenger> messenger_;
    std::shared_ptr<UsbEndpoint> bulkOutEndpoint_;
};

}  // namespace libkxsensor::pal
