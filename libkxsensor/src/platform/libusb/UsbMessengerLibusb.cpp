/*
 * Carries out control, bulk and asynchronous transfers on one shared libusb handle and turns
 * libusb's results into the library's status codes. Control and bulk transfers block the caller.
 * Asynchronous ones start with createRequest, go through submitRequest and end in the completion
 * handler of UsbRequestLibusb, which clears the active flag that submitRequest sets. That flag is
 * what cancelRequest and the request's destructor consult, so it has to be right at every moment a
 * completion can run.
 */
#include "platform/libusb/UsbMessengerLibusb.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ios>

#include <glog/logging.h>

#include "platform/libusb/HandleLibusb.hpp"
#include "platform/libusb/UsbDeviceLibusb.hpp"
#include "platform/libusb/UsbRequestLibusb.hpp"
#include "platform/libusb/UsbStatus.hpp"

namespace libkxsensor::pal {

namespace {

// The text of the current errno, the separator and its number.
std::string errnoText(const char* separator) {
    // Saved first, because building the strings below may itself change errno.
    const int error = errno;
    return std::string(std::strerror(error)) + separator + std::to_string(error);
}

// libusb's synchronous transfers, each called from a frame of its own: ThreadSanitizer does not
// show the frame that calls into libusb, so this keeps the messenger's own frame in its reports,
// where tests/tsan.supp finds it.
[[gnu::noinline]] int synchronousControlTransfer(libusb_device_handle* handle, uint8_t requestType, uint8_t request,
                                                 uint16_t value, uint16_t index, uint8_t* buffer, uint16_t length,
                                                 uint32_t timeout) {
    return libusb_control_transfer(handle, requestType, request, value, index, buffer, length, timeout);
}

[[gnu::noinline]] int synchronousBulkTransfer(libusb_device_handle* handle, uint8_t endpoint, uint8_t* buffer,
                                              int length, int* moved, uint32_t timeout) {
    return libusb_bulk_transfer(handle, endpoint, buffer, length, moved, timeout);
}

}  // namespace

UsbMessengerLibusb::UsbMessengerLibusb(std::shared_ptr<UsbDeviceLibusb> device, std::shared_ptr<HandleLibusb> handle)
    : device_(std::move(device)), handle_(std::move(handle)) {}

kx_usb_status UsbMessengerLibusb::controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                                  uint8_t* buffer, uint16_t length, uint32_t& transferred,
                                                  uint32_t timeout) {
    const int result = synchronousControlTransfer(handle_->nativeHandle(), requestType, request, value, index, buffer,
                                                  length, timeout);
    // A control transfer returns the byte count on success, so 0 is a valid result and only
    // negative values are errors. On failure `transferred` keeps the caller's value.
    if (result < 0) {
        LOG(WARNING) << "control_transfer returned error, index: " << index << ", error: " << errnoText(", number: ");
        return libusbErrorToUsbStatus(result);
    }
    transferred = static_cast<uint32_t>(result);
    return KX_USB_STATUS_SUCCESS;
}

kx_usb_status UsbMessengerLibusb::bulkTransfer(const std::shared_ptr<UsbEndpoint>& endpoint, uint8_t* buffer,
                                               uint32_t length, uint32_t& transferred, uint32_t timeout) {
    // libusb takes the length as an int, so anything above INT_MAX would turn negative in the cast
    // below.
    if (!endpoint || length > static_cast<uint32_t>(INT_MAX)) {
        return KX_USB_STATUS_INVALID_PARAM;
    }
    int moved = 0;
    const int result = synchronousBulkTransfer(handle_->nativeHandle(), endpoint->getAddress(), buffer,
                                               static_cast<int>(length), &moved, timeout);
    if (result < 0) {
        LOG(WARNING) << "bulkTransfer returned error, endpoint: 0x" << std::hex
                     << static_cast<int>(endpoint->getAddress()) << std::dec
                     << ", error: " << errnoText(", err. num: ");
        return libusbErrorToUsbStatus(result);
    }
    // Unlike a control transfer, a bulk transfer returns 0 on success and reports the byte count
    // through `moved`.
    transferred = static_cast<uint32_t>(moved);
    return KX_USB_STATUS_SUCCESS;
}

// Clears a halt (stall) on the endpoint. The timeout has no effect, as libusb_clear_halt takes
// none, and the endpoint must not be null.
kx_usb_status UsbMessengerLibusb::resetEndpoint(const std::shared_ptr<UsbEndpoint>& endpoint, uint32_t /*timeout*/) {
    const int result = libusb_clear_halt(handle_->nativeHandle(), endpoint->getAddress());
    if (result < 0) {
        LOG(WARNING) << "reset_endpoint returned error, index: " << static_cast<int>(endpoint->getAddress())
                     << ", error: " << errnoText(", number: ");
        return libusbErrorToUsbStatus(result);
    }
    return KX_USB_STATUS_SUCCESS;
}

kx_usb_status UsbMessengerLibusb::submitRequest(const std::shared_ptr<UsbRequest>& request) {
    // The cast also yields null for an empty request, so both an empty one and one of another
    // implementation are refused here.
    auto* own = dynamic_cast<UsbRequestLibusb*>(request.get());
    if (own == nullptr) {
        return KX_USB_STATUS_INVALID_PARAM;
    }
    auto* transfer = static_cast<libusb_transfer*>(own->getNativeRequest());
    if (transfer == nullptr) {
        return KX_USB_STATUS_NOT_SUPPORTED;  // isochronous requests carry no transfer
    }
    if (transfer->dev_handle == nullptr) {
        return KX_USB_STATUS_INVALID_PARAM;
    }
    // Marked before submitting, because the completion may run on the event thread before
    // libusb_submit_transfer returns. Setting the flag afterwards could overwrite the completion's
    // false and leave a finished request looking in flight.
    own->setActive(true);
    const int result = libusb_submit_transfer(transfer);
    if (result < 0) {
        // Busy: the transfer is still in flight and stays marked until its completion runs.
        if (result != LIBUSB_ERROR_BUSY) {
            own->setActive(false);
        }
        LOG(WARNING) << "usb_request_queue returned error, endpoint: " << static_cast<int>(transfer->endpoint)
                     << " error: " << errnoText(", number: ");
        return libusbErrorToUsbStatus(result);
    }
    return KX_USB_STATUS_SUCCESS;
}

kx_usb_status UsbMessengerLibusb::cancelRequest(const std::shared_ptr<UsbRequest>& request) {
    auto* transfer = static_cast<libusb_transfer*>(request->getNativeRequest());
    if (transfer == nullptr) {
        return KX_USB_STATUS_NOT_SUPPORTED;
    }
    // Read before the cancel, since the completion may clear the flag in between. With it, a
    // transfer that has just ended can be told from a request that was idle all along, which goes
    // on to the warning below.
    const bool wasActive = request->isActive();
    const int result = libusb_cancel_transfer(transfer);
    // A transfer that ended just before the cancel reached it is not found either; its
    // completion is under way, so nothing went wrong.
    if (result == LIBUSB_ERROR_NOT_FOUND && wasActive) {
        return KX_USB_STATUS_NOT_FOUND;
    }
    if (result < 0) {
        LOG(WARNING) << "usb_request_cancel returned error, endpoint: " << static_cast<int>(transfer->endpoint)
                     << " error: " << errnoText(", number: ");
        return libusbErrorToUsbStatus(result);
    }
    // Success means only that the cancel was asked for. The request stays active until its
    // completion runs, so use waitUntilIdle before touching its buffer.
    return KX_USB_STATUS_SUCCESS;
}

std::shared_ptr<UsbRequest> UsbMessengerLibusb::createRequest(const std::shared_ptr<UsbEndpoint>& endpoint) {
    // The request gets the raw handle and no share in its ownership, so the handle must stay open
    // while the request is in use.
    auto request = std::make_shared<UsbRequestLibusb>(handle_->nativeHandle(), endpoint);
    // A constructor cannot obtain a weak pointer to its own object, so the link is made here.
    // Without it, completions would find no request and call nothing.
    request->setSelf(request);
    return request;
}

}  // namespace libkxsensor::pal
