#pragma once

// A USB device reached through libusb.

#include <memory>

#include <libusb.h>

#include "platform/libusb/UsbDevice.hpp"

namespace libkxsensor::pal {

class HandleLibusb;
class UsbContext;
class UsbInterfaceLibusb;

// A USB device reached through libusb. Construction opens it through the shared handle
// registry and throws std::runtime_error when it cannot be opened.
class UsbDeviceLibusb final : public UsbDevice, public std::enable_shared_from_this<UsbDeviceLibusb> {
public:
    UsbDeviceLibusb(libusb_device* device, const libusb_device_descriptor& descriptor,
                    std::shared_ptr<UsbContext> context, const UsbInterfaceInfo& info);
    ~UsbDeviceLibusb() override;
    UsbDeviceLibusb(const UsbDeviceLibusb&) = delete;
    UsbDeviceLibusb& operator=(const UsbDeviceLibusb&) = delete;

    UsbInterfaceInfo getInfo() const override { return info_; }
    std::vector<std::shared_ptr<UsbInterface>> getInterfaces() const override;
    std::shared_ptr<UsbInterface> getInterface(uint8_t number) const override;
    std::shared_ptr<UsbMessenger> open(uint8_t interfaceNumber) override;
    std::vector<UsbDescriptor> getDescriptors() const override { return descriptors_; }

    // A new claim on the interface; empty when there is no such interface.
    std::shared_ptr<HandleLibusb> getHandle(uint8_t interfaceNumber);

private:
    void readConfiguration(uint8_t index);
    std::shared_ptr<UsbInterfaceLibusb> findInterface(uint8_t number) const;

    libusb_device* device_;
    libusb_device_descriptor descriptor_;
    UsbInterfaceInfo info_;
    std::vector<std::shared_ptr<UsbInterfaceLibusb>> interfaces_;
    std::vector<UsbDescriptor> descriptors_;
    std::shared_ptr<UsbContext> context_;
    libusb_device_handle* handle_ = nullptr;
};

// Descriptors packed in an alternate setting's extra bytes, in order. The walk ends at a length
// that is below 2 or runs past the end.
void appendPackedDescriptors(const uint8_t* bytes, int length, std::vector<UsbDescriptor>& descriptors);

}  // namespace libkxsensor::pal
