// The sysfs and udev record of an emulated USB device in umockdev's format.
#include "SysfsRecord.hpp"

#include <cstdio>

namespace kxemu::usb {

namespace {

// The buffer holds two digits and the terminator, so the bytes 0x12 0x01 become "1201".
std::string hex(const Bytes& bytes) {
    std::string text;
    char digits[3];
    for (uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

std::string hex4(uint16_t value) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04x", value);
    return digits;
}

std::string threeDigits(uint8_t value) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03u", value);
    return digits;
}

}  // namespace

// The port list grows by one on each round, so every hub on the way contributes its own directory,
// named by all ports up to it. A location without ports gives the root hub's path.
std::string sysfsPath(const UsbLocation& location) {
    std::string path = "/sys/devices/pci0000:00/0000:00:14.0/usb" + std::to_string(location.bus);
    UsbLocation step{location.bus, {}};
    for (uint8_t port : location.ports) {
        step.ports.push_back(port);
        path += "/" + step.text();
    }
    return path;
}

std::string devNodePath(uint8_t bus, uint8_t address) {
    return "/dev/bus/usb/" + threeDigits(bus) + "/" + threeDigits(address);
}

std::string sysfsRecord(const SysfsDevice& device) {
    // descriptors must not be null here. The device descriptor comes first and the configuration
    // follows it, as in the sysfs descriptors file.
    Bytes descriptors = device.descriptors->device;
    descriptors.insert(descriptors.end(), device.descriptors->configuration.begin(),
                       device.descriptors->configuration.end());
    // Speed follows from the USB version alone: 0x0200 or 0x0210 gives 480, 0x0300 and above gives
    // 5000.
    const std::string speed = device.bcdUsb >= 0x0300 ? "5000" : "480";

    // udev device paths are relative to the sysfs mount, so the leading "/sys" is cut off.
    std::string record = "P: " + sysfsPath(device.location).substr(std::string_view("/sys").size()) + "\n";
    record += "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\n";
    record += "E: DEVNAME=" + devNodePath(device.location.bus, device.address) + "\n";
    // The udev properties are padded to three digits while the sysfs attributes below are plain
    // decimals: address 5 appears as DEVNUM=005 and devnum=5.
    record += "E: BUSNUM=" + threeDigits(device.location.bus) + "\nE: DEVNUM=" + threeDigits(device.address) + "\n";
    record += "E: PRODUCT=" + hex4(device.vid) + "/" + hex4(device.pid) + "/100\n";
    // The escaped \n is part of the attribute's value, as sysfs files end in a newline; the real
    // newline ends the line of the record.
    record += "A: busnum=" + std::to_string(device.location.bus) + "\\n\n";
    record += "A: devnum=" + std::to_string(device.address) + "\\n\n";
    record += "A: speed=" + speed + "\\n\n";
    record += "A: bConfigurationValue=1\\n\n";
    record += "A: idVendor=" + hex4(device.vid) + "\\n\n";
    record += "A: idProduct=" + hex4(device.pid) + "\\n\n";
    // A device without a serial number gets no serial attribute, rather than an empty one.
    if (!device.serial.empty()) {
        record += "A: serial=" + device.serial + "\\n\n";
    }
    record += "H: descriptors=" + hex(descriptors) + "\n";
    return record;
}

}  // namespace kxemu::usb
