// A libusb device's Windows-style names, from its location and its sysfs serial.
#include "platform/libusb/UsbDeviceNames.hpp"

#include <fstream>

#include "platform/devicenames/DeviceNames.hpp"

namespace libkxsensor::pal {

namespace {
constexpr uint8_t kMaxRecordedInterface = 31;

devicenames::UsbLocation usbLocationOf(libusb_device* device) {
    uint8_t ports[8];
    const int count = libusb_get_port_numbers(device, ports, sizeof ports);
    devicenames::UsbLocation location;
    location.bus = libusb_get_bus_number(device);
    if (count > 0) {
        location.ports.assign(ports, ports + count);
    }
    return location;
}

// The `serial` attribute of the device at that place, up to its end of line; empty without one.
std::string readSysfsSerial(const devicenames::UsbLocation& location) {
    std::ifstream file("/sys/bus/usb/devices/" + location.text() + "/serial");
    std::string serial;
    std::getline(file, serial);
    return serial;
}
}  // namespace

UsbDeviceNames::UsbDeviceNames(libusb_device* device) {
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) != 0) {
        return;
    }
    vid_ = descriptor.idVendor;
    pid_ = descriptor.idProduct;
    isHub_ = descriptor.bDeviceClass == LIBUSB_CLASS_HUB;
    const devicenames::UsbLocation location = usbLocationOf(device);
    instance_ = devicenames::deviceInstancePart(location, readSysfsSerial(location));

    libusb_config_descriptor* config = nullptr;
    if (libusb_get_config_descriptor(device, 0, &config) != 0) {
        return;
    }
    if (config->bNumInterfaces > 1) {
        for (uint8_t i = 0; i < config->bNumInterfaces; ++i) {
            if (config->interface[i].num_altsetting > 0) {
                interfaceNumbers_.insert(config->interface[i].altsetting[0].bInterfaceNumber);
            }
        }
        uid_ = devicenames::compositeUid(vid_, pid_, instance_);
    }
    libusb_free_config_descriptor(config);
}

bool UsbDeviceNames::hasChild(uint8_t n) const { return n <= kMaxRecordedInterface && interfaceNumbers_.contains(n); }

std::optional<std::string> UsbDeviceNames::devicePath() const {
    if (instance_.empty()) {
        return std::nullopt;
    }
    return devicenames::devicePath(vid_, pid_, instance_, isHub_);
}

std::optional<std::string> UsbDeviceNames::interfacePath(uint8_t n) const {
    if (!hasChild(n)) {
        return std::nullopt;
    }
    return devicenames::interfacePath(vid_, pid_, n, uid_, devicenames::InterfacePathKind::UsbDevice);
}

std::optional<std::string> UsbDeviceNames::interfaceInstanceId(uint8_t n) const {
    if (!hasChild(n)) {
        return std::nullopt;
    }
    return devicenames::interfaceInstanceId(vid_, pid_, n, uid_);
}

}  // namespace libkxsensor::pal
