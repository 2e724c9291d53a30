// Claiming and releasing an interface, and its associated ones, on the shared handle.
#include "platform/libusb/HandleLibusb.hpp"

#include <glog/logging.h>

#include "platform/libusb/ContextLibusb.hpp"
#include "platform/libusb/DeviceHandleRegistry.hpp"
#include "platform/libusb/UsbInterfaceLibusb.hpp"
#include "platform/libusb/UsbStatus.hpp"

namespace libkxsensor::pal {

HandleLibusb::HandleLibusb(std::shared_ptr<UsbContext> context, libusb_device_handle* handle,
                           std::shared_ptr<UsbInterfaceLibusb> interface)
    : context_(std::move(context)), interface_(std::move(interface)), handle_(handle) {
    claimInterface(interface_->getNumber());
    for (const auto& associated : interface_->getAssociatedInterfaces()) {
        claimInterface(associated->getNumber());
    }
    context_->startEventHandler();
}

HandleLibusb::~HandleLibusb() {
    context_->stopEventHandler();
    // The first interface stays claimed on the shared handle until the registry closes it.
    for (const auto& associated : interface_->getAssociatedInterfaces()) {
        libusb_release_interface(handle_, associated->getNumber());
        reattachKernelDriver(handle_, associated->getNumber());
    }
}

kx_usb_status HandleLibusb::claimInterface(uint8_t number) {
    if (libusb_kernel_driver_active(handle_, number) == 1 && libusb_detach_kernel_driver(handle_, number) == 0) {
        LOG(ERROR) << "handle_libusb - detach kernel driver";
        noteKernelDriverDetached(handle_, number);
    }
    const int result = libusb_claim_interface(handle_, number);
    if (result == 0) {
        return KX_USB_STATUS_SUCCESS;
    }
    const kx_usb_status status = libusbErrorToUsbStatus(result);
    LOG(ERROR) << "failed to claim usb interface: " << static_cast<int>(number) << ", error: " << usbStatusName(status);
    return status;
}

}  // namespace libkxsensor::pal
