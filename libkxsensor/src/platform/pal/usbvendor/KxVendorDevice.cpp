// The vendor device: open, close, control transfers both ways and bulk OUT.
#include "platform/pal/usbvendor/KxVendorDevice.hpp"

#include <limits>
#include <stdexcept>

#include <libusb.h>

#include "platform/libusb/UsbDevice.hpp"
#include "platform/libusb/UsbMessenger.hpp"

namespace libkxsensor::pal {

namespace {
// USB request types for vendor requests addressed to the device; the top bit gives the direction,
// clear in 0x40 for host to device and set in 0xC0 for device to host.
constexpr uint8_t kVendorOut = 0x40;
constexpr uint8_t kVendorIn = 0xC0;
constexpr uint16_t kReplyCapacity = 512;
constexpr uint32_t kTimeout = 5000;
}  // namespace

KxVendorDevice::KxVendorDevice(std::shared_ptr<UsbDevice> usbDevice, const UsbDeviceInfo& info)
    : info_(info), usbDevice_(std::move(usbDevice)) {
    // The result is dropped: with a null usbDevice nothing is thrown, messenger_ stays null and
    // the transfers all return false.
    open();
}

bool KxVendorDevice::open() {
    if (!usbDevice_) {
        return false;
    }
    std::shared_ptr<UsbInterface> vendorInterface;
    for (const auto& interface : usbDevice_->getInterfaces()) {
        if (interface->getClass() == LIBUSB_CLASS_VENDOR_SPEC) {
            vendorInterface = interface;
            break;
        }
    }
    if (!vendorInterface) {
        throw std::runtime_error("can't find VENDOR_SPECIFIC interface of device.");
    }
    messenger_ = usbDevice_->open(vendorInterface->getNumber());
    if (!messenger_) {
        throw std::runtime_error("failed to open usb");
    }
    // May be empty without failing the open: control transfers still work, and only sendBulkData
    // returns false.
    bulkOutEndpoint_ = vendorInterface->firstEndpoint(LIBUSB_ENDPOINT_OUT, LIBUSB_TRANSFER_TYPE_BULK);
    return true;
}

bool KxVendorDevice::close() {
    // The messenger is released before the device it was opened from. From here on the transfers
    // and open() return false, and a second close changes nothing.
    messenger_.reset();
    usbDevice_.reset();
    return true;
}

bool KxVendorDevice::sendControlData(const std::vector<uint8_t>& data) {
    // A control transfer carries at most 65535 bytes; a longer request is refused, never cut.
    if (!messenger_ || data.size() > std::numeric_limits<uint16_t>::max()) {
        return false;
    }
    uint32_t transferred = 0;
    // An OUT transfer only reads the buffer.
    return messenger_->controlTransfer(kVendorOut, 0, 0, 0, const_cast<uint8_t*>(data.data()),
                                       static_cast<uint16_t>(data.size()), transferred,
                                       kTimeout) == KX_USB_STATUS_SUCCESS;
}

bool KxVendorDevice::receiveControlData(std::vector<uint8_t>& data) {
    if (!messenger_) {
        return false;
    }
    std::vector<uint8_t> reply(kReplyCapacity, 0);
    uint32_t transferred = 0;
    if (messenger_->controlTransfer(kVendorIn, 0, 0, 0, reply.data(), kReplyCapacity, transferred, kTimeout) !=
        KX_USB_STATUS_SUCCESS) {
        return false;
    }
    // Cuts the buffer to what arrived: a 20-byte reply leaves 20 bytes, not 512.
    reply.resize(std::min<uint32_t>(transferred, kReplyCapacity));
    // Reached only on success, so a failed transfer leaves the caller's vector as it was.
    data.swap(reply);
    return true;
}

bool KxVendorDevice::sendBulkData(const std::vector<uint8_t>& data) {
    // The endpoint is checked as well, because an interface without a bulk OUT endpoint still
    // opens.
    if (!messenger_ || !bulkOutEndpoint_) {
        return false;
    }
    uint32_t transferred = 0;
    return messenger_->bulkTransfer(bulkOutEndpoint_, const_cast<uint8_t*>(data.data()),
                                    static_cast<uint32_t>(data.size()), transferred, kTimeout) == KX_USB_STATUS_SUCCESS;
}

}  // namespace libkxsensor::pal
