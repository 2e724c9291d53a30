#pragma once

// One endpoint of an interface, as libusb describes it.

#include <libusb.h>

#include "platform/libusb/UsbDevice.hpp"

namespace libkxsensor::pal {

class UsbEndpointLibusb final : public UsbEndpoint {
public:
    UsbEndpointLibusb(const libusb_endpoint_descriptor& descriptor, uint8_t interfaceNumber);

    uint8_t getAddress() const override { return descriptor_.bEndpointAddress; }
    uint8_t getType() const override { return descriptor_.bmAttributes; }
    uint8_t getDirection() const override { return descriptor_.bEndpointAddress < 0x80 ? 0 : 0x80; }
    uint8_t getInterfaceNumber() const override { return interfaceNumber_; }
    uint16_t getMaxPacketSize() const override { return descriptor_.wMaxPacketSize; }

private:
    struct Descriptor {
        uint8_t bLength;
        uint8_t bDescriptorType;
        uint8_t bEndpointAddress;
        uint8_t bmAttributes;
        uint16_t wMaxPacketSize;
        uint8_t bInterval;
        uint8_t bRefresh;
        uint8_t bSynchAddress;
    };

    Descriptor descriptor_;
    uint8_t interfaceNumber_;
};

}  // namespace libkxsensor::pal
