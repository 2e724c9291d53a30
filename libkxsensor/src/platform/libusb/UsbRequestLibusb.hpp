#pragma once

#include <atomic>
#include <memory>

#include <libusb.h>

#include "platform/libusb/UsbRequestBase.hpp"

namespace libkxsensor::pal {

// One reusable libusb transfer on a bulk or interrupt endpoint. Requests on isochronous
// endpoints carry no transfer and cannot be submitted.
class UsbRequestLibusb final : public UsbRequestBase {
public:
    UsbRequestLibusb(libusb_device_handle* handle, std::shared_ptr<UsbEndpoint> endpoint);
    ~UsbRequestLibusb() override;
    UsbRequestLibusb(const UsbRequestLibusb&) = delete;
    UsbRequestLibusb& operator=(const UsbRequestLibusb&) = delete;

    int32_t getActualLength() const override;
    void* getNativeRequest() const override { return transfer_.get(); }
    void setBuffer(const std::vector<uint8_t>& bytes) override;
    // Interrupt transfers take the endpoint's maximum packet size, bounded by the buffer.
    void setBufferLength(uint32_t length) override;
    int32_t getBufferLength() const override;
    void setNativeBuffer(uint8_t* buffer) override;
    uint8_t* getNativeBuffer() const override;
    bool waitUntilIdle(std::chrono::milliseconds timeout) const override;
    bool isActive() const override;
    kx_usb_status getStatus() const override;

    void setActive(bool active);
    void setSelf(const std::shared_ptr<UsbRequestLibusb>& self);

private:
    // The transfer's user data. It outlives the request when the transfer is still in flight at
    // destruction, so a late completion finds an expired request instead of a destroyed one.
    struct TransferLink {
        std::weak_ptr<UsbRequestLibusb> request;
        std::atomic<bool> active{false};
    };

    static void LIBUSB_CALL onTransferComplete(libusb_transfer* transfer);

    TransferLink* link_ = nullptr;
    std::shared_ptr<libusb_transfer> transfer_;
};

}  // namespace libkxsensor::pal
