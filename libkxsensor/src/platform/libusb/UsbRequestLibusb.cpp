/*
 * Wraps one libusb transfer so that it can be filled, submitted and reused, and passes its
 * completion on to the request's callback. The transfer and its link are freed together, and the
 * link holds the request only weakly, so a completion can tell whether the request still exists.
 * The link's active flag is shared between the submitting thread and the event thread: it is set
 * before a submit and cleared by the completion, and destruction depends on it.
 */
#include "platform/libusb/UsbRequestLibusb.hpp"

#include <algorithm>
#include <thread>

#include <glog/logging.h>

#include "platform/libusb/UsbDevice.hpp"
#include "platform/libusb/UsbRequestCallback.hpp"

namespace libkxsensor::pal {

namespace {
constexpr auto kDestroyWait = std::chrono::milliseconds(100);
}  // namespace

UsbRequestLibusb::UsbRequestLibusb(libusb_device_handle* handle, std::shared_ptr<UsbEndpoint> endpoint)
    : UsbRequestBase(std::move(endpoint)) {
    // Both pointers stay null for isochronous endpoints, which is why the other methods check
    // them.
    if (endpoint_->getType() == LIBUSB_TRANSFER_TYPE_ISOCHRONOUS) {
        return;
    }
    link_ = new TransferLink;
    TransferLink* link = link_;
    // The deleter captures the link and not `this`, so it needs nothing from the request.
    transfer_.reset(libusb_alloc_transfer(0), [link](libusb_transfer* transfer) {
        if (link->active.load()) {
            LOG(ERROR) << "active request didn't return on time";
            return;  // libusb may still complete it: transfer and link stay allocated
        }
        libusb_free_transfer(transfer);
        delete link;
    });
    libusb_transfer* transfer = transfer_.get();
    transfer->dev_handle = handle;
    transfer->endpoint = endpoint_->getAddress();
    // Every type other than interrupt is sent as bulk.
    transfer->type = endpoint_->getType() == LIBUSB_TRANSFER_TYPE_INTERRUPT ? LIBUSB_TRANSFER_TYPE_INTERRUPT
                                                                            : LIBUSB_TRANSFER_TYPE_BULK;
    // 0 means no time limit: the transfer stays in flight until it completes, fails or is
    // cancelled.
    transfer->timeout = 0;
    transfer->callback = onTransferComplete;
    transfer->user_data = link_;
    transfer->buffer = nullptr;
    transfer->length = 0;
    transfer->flags = 0;
}

UsbRequestLibusb::~UsbRequestLibusb() {
    // A cancel only takes effect once the completion has run on the event thread, hence the
    // bounded wait. If time runs out, the deleter leaves transfer and link allocated.
    if (isActive()) {
        libusb_cancel_transfer(transfer_.get());
        waitUntilIdle(kDestroyWait);
    }
    transfer_.reset();
}

void UsbRequestLibusb::setSelf(const std::shared_ptr<UsbRequestLibusb>& self) {
    if (link_ != nullptr) {
        link_->request = self;
    }
}

void UsbRequestLibusb::setActive(bool active) {
    if (link_ != nullptr) {
        link_->active.store(active);
    }
}

bool UsbRequestLibusb::isActive() const { return link_ != nullptr && link_->active.load(); }

// Polls the flag every millisecond. An idle request returns true even with a zero timeout, and one
// without a transfer is always idle.
bool UsbRequestLibusb::waitUntilIdle(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (isActive()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int32_t UsbRequestLibusb::getActualLength() const { return transfer_ ? transfer_->actual_length : 0; }

kx_usb_status UsbRequestLibusb::getStatus() const {
    if (!transfer_) {
        return KX_USB_STATUS_NOT_SUPPORTED;
    }
    switch (transfer_->status) {
    case LIBUSB_TRANSFER_COMPLETED: return KX_USB_STATUS_SUCCESS;
    case LIBUSB_TRANSFER_ERROR: return KX_USB_STATUS_IO;
    case LIBUSB_TRANSFER_TIMED_OUT: return KX_USB_STATUS_TIMEOUT;
    case LIBUSB_TRANSFER_CANCELLED: return KX_USB_STATUS_INTERRUPTED;
    case LIBUSB_TRANSFER_STALL: return KX_USB_STATUS_PIPE;
    case LIBUSB_TRANSFER_NO_DEVICE: return KX_USB_STATUS_NO_DEVICE;
    case LIBUSB_TRANSFER_OVERFLOW: return KX_USB_STATUS_OVERFLOW;
    }
    return KX_USB_STATUS_OTHER;
}

void UsbRequestLibusb::setBuffer(const std::vector<uint8_t>& bytes) {
    // getBuffer hands out buffer_ itself, so a caller may fill it in place and pass it back; no
    // copy is needed then.
    if (&bytes != &buffer_) {
        buffer_ = bytes;
    }
    // The pointer goes first: setBufferLength compares it with buffer_ to decide whether the
    // buffer is the request's own, and the assignment above may have moved the storage.
    setNativeBuffer(buffer_.data());
    setBufferLength(static_cast<uint32_t>(buffer_.size()));
}

void UsbRequestLibusb::setBufferLength(uint32_t length) {
    if (!transfer_) {
        return;
    }
    // A buffer of the request's own is never exceeded; a foreign one is trusted for `length`.
    const bool ownBuffer = transfer_->buffer != nullptr && transfer_->buffer == buffer_.data();
    const uint32_t capacity = ownBuffer ? static_cast<uint32_t>(buffer_.size()) : length;
    const uint8_t type = endpoint_->getType();
    if (type == LIBUSB_TRANSFER_TYPE_INTERRUPT) {
        // With a 64-byte packet size, an own buffer of 16 bytes gives 16 and one of 512 gives 64;
        // `length` counts only for a foreign buffer.
        transfer_->length = static_cast<int>(std::min<uint32_t>(endpoint_->getMaxPacketSize(), capacity));
    } else if (type == LIBUSB_TRANSFER_TYPE_BULK) {
        // Asking for 8192 on an own buffer of 4096 bytes gives 4096. INT32_MAX keeps the cast from
        // turning negative.
        transfer_->length = static_cast<int>(std::min<uint32_t>({length, capacity, INT32_MAX}));
    }
}

int32_t UsbRequestLibusb::getBufferLength() const { return transfer_ ? transfer_->length : 0; }

void UsbRequestLibusb::setNativeBuffer(uint8_t* buffer) {
    if (transfer_) {
        transfer_->buffer = buffer;
    }
}

uint8_t* UsbRequestLibusb::getNativeBuffer() const { return transfer_ ? transfer_->buffer : nullptr; }

void LIBUSB_CALL UsbRequestLibusb::onTransferComplete(libusb_transfer* transfer) {
    auto* link = static_cast<TransferLink*>(transfer->user_data);
    if (link == nullptr) {
        return;
    }
    // Copied before the flag is cleared, since after that a waiting destructor may free the
    // transfer.
    const libusb_transfer_status status = transfer->status;
    // The locked pointer keeps the request alive until its callback has returned.
    std::shared_ptr<UsbRequestLibusb> request = link->request.lock();
    if (status == LIBUSB_TRANSFER_CANCELLED) {
        LOG(INFO) << "transfer cancelled!";
    }
    // Idle before the callback runs: the callback may submit the request again. Without a live
    // request this store is the last access, as its destruction may be waiting for it.
    link->active.store(false);
    if (!request || status == LIBUSB_TRANSFER_CANCELLED) {
        return;  // a cancel is the owner's own doing
    }
    if (std::shared_ptr<UsbRequestCallback> callback = request->getCallback()) {
        if (status == LIBUSB_TRANSFER_COMPLETED) {
            callback->invoke(request);
        } else {
            callback->invokeFailure(request);
        }
    }
}

}  // namespace libkxsensor::pal
