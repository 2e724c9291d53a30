// The text of a device's place on the USB tree.
#include "platform/libusb/UsbInterfaceInfo.hpp"

namespace libkxsensor::pal {

std::string getUsbDeviceId(libusb_device* device) {
    uint8_t ports[8];
    const int portCount = libusb_get_port_numbers(device, ports, sizeof ports);
    std::string id = std::to_string(libusb_get_bus_number(device)) + "-";
    for (int i = 0; i < portCount; ++i) {
        id += (i == 0 ? "" : ".") + std::to_string(ports[i]);
    }
    return id + "-" + std::to_string(libusb_get_device_address(device));
}

}  // namespace libkxsensor::pal
