#pragma once

// The USB backend's model of a device: its interfaces, their endpoints and its descriptors.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/libusb/UsbInterfaceInfo.hpp"

namespace libkxsensor::pal {

class UsbMessenger;

struct UsbDescriptor {
    uint8_t length = 0;  // bLength
    uint8_t type = 0;    // bDescriptorType
    std::vector<uint8_t> data;
};

class UsbEndpoint {
public:
    virtual uint8_t getAddress() const = 0;
    virtual uint8_t getType() const = 0;       // bmAttributes as stored
    virtual uint8_t getDirection() const = 0;  // 0 OUT, 0x80 IN
    virtual uint8_t getInterfaceNumber() const = 0;
    virtual uint16_t getMaxPacketSize() const = 0;

protected:
    ~UsbEndpoint() = default;  // owned through shared pointers to the concrete class
};

class UsbInterface {
public:
    virtual ~UsbInterface() = default;
    virtual uint8_t getNumber() const = 0;
    virtual uint8_t getClass() const = 0;
    virtual uint8_t getSubclass() const = 0;
    virtual std::vector<std::shared_ptr<UsbEndpoint>> getEndpoints() const = 0;
    virtual uint8_t getAltSettingCount() const = 0;
    virtual std::shared_ptr<UsbEndpoint> firstEndpoint(uint32_t direction, uint32_t type) const = 0;
    virtual std::vector<std::shared_ptr<UsbInterface>> getAssociatedInterfaces() const = 0;
};

class UsbDevice {
public:
    virtual ~UsbDevice() = default;
    virtual UsbInterfaceInfo getInfo() const = 0;
    virtual std::vector<std::shared_ptr<UsbInterface>> getInterfaces() const = 0;
    virtual std::shared_ptr<UsbInterface> getInterface(uint8_t number) const = 0;
    // Claims the interface (and its associated ones) and returns the channel of its transfers.
    virtual std::shared_ptr<UsbMessenger> open(uint8_t interfaceNumber) = 0;
    virtual std::vector<UsbDescriptor> getDescriptors() const = 0;
};

}  // namespace libkxsensor::pal
