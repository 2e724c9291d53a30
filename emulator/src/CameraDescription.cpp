#include "kxemu/CameraDescription.hpp"

namespace kxemu {

namespace {

UsbLocation below(const UsbLocation& hub, uint8_t port) {
    UsbLocation location = hub;
    location.ports.push_back(port);
    return location;
}

}  // namespace

size_t UsbDeviceDescription::interfaceCount() const {
    return uvc.size() * 2 + (vendor ? 1 : 0) + (hid ? 1 : 0);
}

CameraDescription quiloCamera(const UsbLocation& location, const std::string& serial, uint16_t pid,
                              uint16_t colorPid) {
    CameraDescription camera;
    camera.name = "Quilo";
    camera.hubs.push_back(HubDescription{.location = location});

    UsbDeviceDescription main;
    main.pid = pid;
    main.serial = serial;
    main.location = below(location, 1);
    main.uvc = {UvcFunction{.mi = 0, .role = UvcRole::Depth, .carriesExtensionUnit = true},
                UvcFunction{.mi = 2, .role = UvcRole::Ir}};
    main.vendor = VendorFunction{.mi = 4};

    UsbDeviceDescription color;
    color.pid = colorPid;
    color.serial = serial;
    color.location = below(location, 2);
    color.uvc = {UvcFunction{.mi = 0, .role = UvcRole::Color}};

    camera.devices = {main, color};
    camera.command = defaultCommandState(camera.name, serial);
    return camera;
}

CameraDescription quilo2Camera(const UsbLocation& location, const std::string& serial) {
    UsbDeviceDescription device;
    device.pid = 0x0660;
    device.serial = serial;
    device.location = location;
    device.uvc = {UvcFunction{.mi = 0, .role = UvcRole::Depth, .carriesExtensionUnit = true},
                  UvcFunction{.mi = 2, .role = UvcRole::Ir}, UvcFunction{.mi = 4, .role = UvcRole::Color}};
    device.vendor = VendorFunction{.mi = 6};
    return CameraDescription{
        .name = "Quilo2", .hubs = {}, .devices = {device}, .command = defaultCommandState("Quilo2", serial)};
}

CameraDescription tofCamera(const UsbLocation& location, const std::string& serial, uint16_t pid,
                            bool withVendorInterface) {
    UsbDeviceDescription device;
    device.pid = pid;
    device.serial = serial;
    device.location = location;
    device.uvc = {UvcFunction{.mi = 1, .role = UvcRole::Color},
                  UvcFunction{.mi = 3, .role = UvcRole::Depth, .carriesExtensionUnit = true},
                  UvcFunction{.mi = 5, .role = UvcRole::Ir}};
    if (withVendorInterface) {
        device.vendor = VendorFunction{.mi = 0};
    }
    device.hid = HidFunction{.mi = 7};
    return CameraDescription{
        .name = "Tof", .hubs = {}, .devices = {device}, .command = defaultCommandState("Tof", serial)};
}

CameraDescription bellwickCamera(const UsbLocation& location, const std::string& serial, bool withHid) {
    UsbDeviceDescription device;
    device.pid = 0x0630;
    device.serial = serial;
    device.location = location;
    device.uvc = {UvcFunction{.mi = 1, .role = UvcRole::Color},
                  UvcFunction{.mi = 3, .role = UvcRole::Depth, .carriesExtensionUnit = true},
                  UvcFunction{.mi = 5, .role = UvcRole::Ir}};
    device.vendor = VendorFunction{.mi = 0};
    if (withHid) {
        device.hid = HidFunction{.mi = 7};
    }
    return CameraDescription{
        .name = "Bellwick", .hubs = {}, .devices = {device}, .command = defaultCommandState("Bellwick", serial)};
}

CameraDescription bootCamera(const UsbLocation& location, uint16_t pid) {
    UsbDeviceDescription device;
    device.pid = pid;
    device.bcdUsb = 0x0200;
    device.location = location;
    device.vendor = VendorFunction{.mi = 0};
    return CameraDescription{
        .name = "BootDevice", .hubs = {}, .devices = {device}, .command = defaultCommandState("BootDevice", "")};
}

}  // namespace kxemu
