// An endpoint's copy of its libusb descriptor.
#include "platform/libusb/UsbEndpointLibusb.hpp"

namespace libkxsensor::pal {

UsbEndpointLibusb::UsbEndpointLibusb(const libusb_endpoint_descriptor& descriptor, uint8_t interfaceNumber)
    : descriptor_{descriptor.bLength,      descriptor.bDescriptorType, descriptor.bEndpointAddress,
                  descriptor.bmAttributes, descriptor.wMaxPacketSize,  descriptor.bInterval,
                  descriptor.bRefresh,     descriptor.bSynchAddress},
      interfaceNumber_(interfaceNumber) {}

}  // namespace libkxsensor::pal
