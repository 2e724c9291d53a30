#pragma once

// The transfers of one opened interface over libusb.

#include <memory>

#include "platform/libusb/UsbMessenger.hpp"

namespace libkxsensor::pal {

class HandleLibusb;
class UsbDeviceLibusb;

// Transfers on the shared libusb handle of an opened interface. Holds no lock of its own.
class UsbMessengerLibusb final : public UsbMessenger {
public:
    UsbMessengerLibusb(std::shared_ptr<UsbDeviceLibusb> device, std::shared_ptr<HandleLibusb> handle);

    kx_usb_status controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* buffer,
                                  uint16_t length, uint32_t& transferred, uint32_t timeout) override;
    kx_usb_status bulkTransfer(const std::shared_ptr<UsbEndpoint>& endpoint, uint8_t* buffer, uint32_t length,
                               uint32_t& transferred, uint32_t timeout) override;
    kx_usb_status resetEndpoint(const std::shared_ptr<UsbEndpoint>& endpoint, uint32_t timeout) override;
    kx_usb_status submitRequest(const std::shared_ptr<UsbRequest>& request) override;
    kx_usb_status cancelRequest(const std::shared_ptr<UsbRequest>& request) override;
    std::shared_ptr<UsbRequest> createRequest(const std::shared_ptr<UsbEndpoint>& endpoint) override;

private:
    // Declared first so that it goes last: the claim ends before the device handle may close.
    std::shared_ptr<UsbDeviceLibusb> device_;
    std::shared_ptr<HandleLibusb> handle_;
};

}  // namespace libkxsensor::pal
