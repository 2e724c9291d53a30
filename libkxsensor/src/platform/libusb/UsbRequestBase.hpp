#pragma once

// The part of a USB request that does not depend on the library that carries it.

#include "platform/libusb/UsbMessenger.hpp"

namespace libkxsensor::pal {

// What a request holds whatever library carries it.
class UsbRequestBase : public UsbRequest {
public:
    explicit UsbRequestBase(std::shared_ptr<UsbEndpoint> endpoint) : endpoint_(std::move(endpoint)) {}

    std::shared_ptr<UsbEndpoint> getEndpoint() const override { return endpoint_; }
    void setCallback(std::shared_ptr<UsbRequestCallback> callback) override { callback_ = std::move(callback); }
    std::shared_ptr<UsbRequestCallback> getCallback() const override { return callback_; }
    void setClientData(void* data) override { clientData_ = data; }
    void* getClientData() const override { return clientData_; }
    std::vector<uint8_t>& getBuffer() override { return buffer_; }

protected:
    void* clientData_ = nullptr;
    std::shared_ptr<UsbEndpoint> endpoint_;
    std::vector<uint8_t> buffer_;
    std::shared_ptr<UsbRequestCallback> callback_;
};

}  // namespace libkxsensor::pal
