/*
 * Holds a snapshot of one USB interface, copied from libusb's descriptor at construction, so the
 * getters make no libusb calls. The endpoints are fixed from then on, while associated interfaces
 * are added afterwards. An isochronous lookup depends on those additions and finds nothing until
 * they are made.
 */
#pragma once

// One libusb interface with its endpoints and associated interfaces.

#include <libusb.h>

#include "platform/libusb/UsbDevice.hpp"

namespace libkxsensor::pal {

class UsbEndpointLibusb;

// One interface as alternate setting 0 describes it.
class UsbInterfaceLibusb final : public UsbInterface {
public:
    explicit UsbInterfaceLibusb(const libusb_interface& interface);

    uint8_t getNumber() const override { return descriptor_.bInterfaceNumber; }
    uint8_t getClass() const override { return descriptor_.bInterfaceClass; }
    uint8_t getSubclass() const override { return descriptor_.bInterfaceSubClass; }
    std::vector<std::shared_ptr<UsbEndpoint>> getEndpoints() const override;
    uint8_t getAltSettingCount() const override { return static_cast<uint8_t>(altSettingCount_); }
    // Type 1 (isochronous) looks for endpoint 0x81 among the associated interfaces.
    std::shared_ptr<UsbEndpoint> firstEndpoint(uint32_t direction, uint32_t type) const override;
    std::vector<std::shared_ptr<UsbInterface>> getAssociatedInterfaces() const override;

    void addAssociatedInterface(std::shared_ptr<UsbInterface> interface);

private:
    // The constructor fills this by position, so reordering members changes what each one
    // receives.
    struct Descriptor {
        uint8_t bLength;
        uint8_t bDescriptorType;
        uint8_t bInterfaceNumber;
        uint8_t bAlternateSetting;
        uint8_t bNumEndpoints;
        uint8_t bInterfaceClass;
        uint8_t bInterfaceSubClass;
        uint8_t bInterfaceProtocol;
        uint8_t iInterface;
    };

    int32_t altSettingCount_ = 0;
    // Zeroed by default, so number, class and subclass read 0 for an interface without settings.
    Descriptor descriptor_{};
    // Kept as the concrete type; getEndpoints converts to the base type.
    std::vector<std::shared_ptr<UsbEndpointLibusb>> endpoints_;
    std::vector<std::shared_ptr<UsbInterface>> associatedInterfaces_;
};

}  // namespace libkxsensor::pal
