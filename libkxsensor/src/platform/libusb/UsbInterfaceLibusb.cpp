// An interface's endpoints, the first of a kind, and its associated interfaces.
#include "platform/libusb/UsbInterfaceLibusb.hpp"

#include "platform/libusb/UsbEndpointLibusb.hpp"

namespace libkxsensor::pal {

namespace {
// Bit 7 (0x80) marks the IN direction and the low bits give endpoint number 1.
constexpr uint8_t kIsochronousInEndpoint = 0x81;
}  // namespace

UsbInterfaceLibusb::UsbInterfaceLibusb(const libusb_interface& interface) : altSettingCount_(interface.num_altsetting) {
    // Without an alternate setting the descriptor stays all zero and the endpoint list empty; only
    // the setting count is kept.
    if (interface.num_altsetting < 1 || interface.altsetting == nullptr) {
        return;
    }
    const libusb_interface_descriptor& setting = interface.altsetting[0];
    // Positional initialisation: the values must follow the member order of Descriptor.
    descriptor_ = {
        setting.bLength,       setting.bDescriptorType, setting.bInterfaceNumber,   setting.bAlternateSetting,
        setting.bNumEndpoints, setting.bInterfaceClass, setting.bInterfaceSubClass, setting.bInterfaceProtocol,
        setting.iInterface};
    for (uint8_t i = 0; i < setting.bNumEndpoints; ++i) {
        endpoints_.push_back(std::make_shared<UsbEndpointLibusb>(setting.endpoint[i], setting.bInterfaceNumber));
    }
}

std::vector<std::shared_ptr<UsbEndpoint>> UsbInterfaceLibusb::getEndpoints() const {
    // Builds a new vector of base pointers, so callers share the endpoints but cannot change this
    // list.
    return {endpoints_.begin(), endpoints_.end()};
}

std::shared_ptr<UsbEndpoint> UsbInterfaceLibusb::firstEndpoint(uint32_t direction, uint32_t type) const {
    // Here the direction is ignored and this interface's own endpoints are not searched; the first
    // associated endpoint with the fixed address wins.
    if (type == LIBUSB_TRANSFER_TYPE_ISOCHRONOUS) {
        for (const auto& associated : associatedInterfaces_) {
            for (const auto& endpoint : associated->getEndpoints()) {
                if (endpoint->getAddress() == kIsochronousInEndpoint) {
                    return endpoint;
                }
            }
        }
        return nullptr;
    }
    for (const auto& endpoint : endpoints_) {
        if (endpoint->getType() == type && endpoint->getDirection() == direction) {
            return endpoint;
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<UsbInterface>> UsbInterfaceLibusb::getAssociatedInterfaces() const {
    return associatedInterfaces_;
}

void UsbInterfaceLibusb::addAssociatedInterface(std::shared_ptr<UsbInterface> interface) {
    // Null is dropped because firstEndpoint dereferences each associated interface unchecked.
    if (interface) {
        associatedInterfaces_.push_back(std::move(interface));
    }
}

}  // namespace libkxsensor::pal
