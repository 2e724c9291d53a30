#pragma once

// One opened interface of a libusb device object.

#include <memory>

#include <libusb.h>

#include "common/Constants.hpp"

namespace libkxsensor::pal {

class UsbContext;
class UsbInterfaceLibusb;

// One opened interface of a device object: its claim (with the associated interfaces) and one
// user of the context's event thread.
class HandleLibusb {
public:
    HandleLibusb(std::shared_ptr<UsbContext> context, libusb_device_handle* handle,
                 std::shared_ptr<UsbInterfaceLibusb> interface);
    ~HandleLibusb();
    HandleLibusb(const HandleLibusb&) = delete;
    HandleLibusb& operator=(const HandleLibusb&) = delete;

    // Detaches an active kernel driver first.
    kx_usb_status claimInterface(uint8_t number);

    libusb_device_handle* nativeHandle() const { return handle_; }

private:
    std::shared_ptr<UsbContext> context_;
    std::shared_ptr<UsbInterfaceLibusb> interface_;
    libusb_device_handle* handle_;
};

}  // namespace libkxsensor::pal
