#pragma once

// Transfers of one opened interface, and the reusable asynchronous requests they submit.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/Constants.hpp"

namespace libkxsensor::pal {

class UsbEndpoint;
class UsbRequestCallback;

class UsbRequest {
public:
    virtual std::shared_ptr<UsbEndpoint> getEndpoint() const = 0;
    virtual int32_t getActualLength() const = 0;
    virtual void setCallback(std::shared_ptr<UsbRequestCallback> callback) = 0;
    virtual std::shared_ptr<UsbRequestCallback> getCallback() const = 0;
    virtual void setClientData(void* data) = 0;
    virtual void* getClientData() const = 0;
    virtual void* getNativeRequest() const = 0;
    virtual std::vector<uint8_t>& getBuffer() = 0;
    virtual void setBuffer(const std::vector<uint8_t>& bytes) = 0;
    virtual void setBufferLength(uint32_t length) = 0;
    virtual int32_t getBufferLength() const = 0;
    virtual void setNativeBuffer(uint8_t* buffer) = 0;
    virtual uint8_t* getNativeBuffer() const = 0;
    virtual ~UsbRequest() = default;
    // Waits, at most the given time, until no transfer of the request is in flight.
    virtual bool waitUntilIdle(std::chrono::milliseconds timeout) const = 0;
    // Whether a transfer is in flight: submitted, and its completion not yet begun.
    virtual bool isActive() const = 0;
    // How the last transfer ended: success, or the failure (KX_USB_STATUS_PIPE for a stall,
    // KX_USB_STATUS_NO_DEVICE for a device that went, ...).
    virtual kx_usb_status getStatus() const = 0;
};

class UsbMessenger {
public:
    virtual ~UsbMessenger() = default;
    virtual kx_usb_status controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                          uint8_t* buffer, uint16_t length, uint32_t& transferred,
                                          uint32_t timeout) = 0;
    virtual kx_usb_status bulkTransfer(const std::shared_ptr<UsbEndpoint>& endpoint, uint8_t* buffer, uint32_t length,
                                       uint32_t& transferred, uint32_t timeout) = 0;
    virtual kx_usb_status resetEndpoint(const std::shared_ptr<UsbEndpoint>& endpoint, uint32_t timeout) = 0;
    virtual kx_usb_status submitRequest(const std::shared_ptr<UsbRequest>& request) = 0;
    virtual kx_usb_status cancelRequest(const std::shared_ptr<UsbRequest>& request) = 0;
    virtual std::shared_ptr<UsbRequest> createRequest(const std::shared_ptr<UsbEndpoint>& endpoint) = 0;
};

}  // namespace libkxsensor::pal
