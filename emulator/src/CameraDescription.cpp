// The ready descriptions of each camera family: USB devices, interfaces, media types, controls.
#include "kxemu/CameraDescription.hpp"

#include "kxemu/CameraRecords.hpp"
#include "kxemu/InertialUnitRecords.hpp"

namespace kxemu {

namespace {

// Copies the hub's location and adds one port to the end of its path, so the hub's own location
// stays unchanged. A hub with ports {1} and port 2 gives {1, 2}.
UsbLocation below(const UsbLocation& hub, uint8_t port) {
    UsbLocation location = hub;
    location.ports.push_back(port);
    return location;
}

// The frame rate is the fraction fps over denominator. The defaults give 30/1, and 30000 over 1001
// gives about 29.97 frames a second.
MediaType type(std::string_view code, uint32_t width, uint32_t height, uint32_t fps = 30, uint32_t denominator = 1) {
    return MediaType{.fourcc = fourccCode(code),
                     .width = width,
                     .height = height,
                     .fpsNumerator = fps,
                     .fpsDenominator = denominator};
}

// Builds one video function whose controls follow from its role alone, so two cameras with the
// same role start with equal controls. The media types are taken by value and moved in, and their
// order is kept. Each camera below passes true for the extension unit on its depth function only.
UvcFunction function(uint8_t mi, UvcRole role, std::vector<MediaType> mediaTypes, uint32_t timestampFrequency,
                     bool carriesExtensionUnit = false) {
    return UvcFunction{.mi = mi,
                       .role = role,
                       .carriesExtensionUnit = carriesExtensionUnit,
                       .mediaTypes = std::move(mediaTypes),
                       .listing = UvcListing::VideoCamera,
                       .moreStreams = {},
                       .timestampFrequency = timestampFrequency,
                       .controls = defaultUvcControls(role)};
}

// The depth parts send run-length-coded depth under the MJPG code, beside plain 16-bit depth.
std::vector<MediaType> quiloDepthTypes() {
    // Y16 at 640x480 is listed twice, at 30 and at 15 frames a second, so code that picks a type
    // has to compare the rate as well as the code and size.
    return {type("Y16", 640, 480),  type("Y16", 320, 240),  type("MJPG", 640, 480),
            type("MJPG", 320, 240), type("NV12", 640, 480), type("Y16", 640, 480, 15)};
}

std::vector<MediaType> quiloIrTypes() {
    // The 1280x1024 size is offered at 15 frames a second only, while the smaller types run at 30.
    return {type("Y16", 640, 480), type("Y10", 640, 480), type("Y8", 640, 480), type("Y16", 1280, 1024, 15)};
}

std::vector<MediaType> quiloColorTypes() {
    return {type("YUY2", 640, 480), type("YUY2", 1280, 720), type("MJPG", 1280, 720), type("MJPG", 1920, 1080),
            type("YUY2", 1920, 1080, 15)};
}

std::vector<MediaType> quilo2DepthTypes() {
    return {type("Y16", 1280, 800), type("Y16", 640, 400), type("MJPG", 1280, 800), type("Y16", 1280, 800, 15)};
}

std::vector<MediaType> quilo2IrTypes() {
    return {type("Y16", 1280, 800), type("Y8", 1280, 800), type("Y16", 640, 400)};
}

std::vector<MediaType> quilo2ColorTypes() {
    // The two YUY2 types at 1920x1080 differ only in their rate, 30/1 against 30000/1001. A
    // comparison of rates rounded to whole numbers would treat them as the same type.
    return {type("YUY2", 1920, 1080), type("MJPG", 1920, 1080), type("YUY2", 1280, 720),
            type("YUY2", 1920, 1080, 30000, 1001), type("MJPG", 1280, 720, 60)};
}

std::vector<MediaType> tofDepthTypes() { return {type("Y16", 640, 480), type("Y16", 320, 240, 15)}; }

std::vector<MediaType> tofIrTypes() { return {type("Y16", 640, 480), type("Y8", 640, 480)}; }

std::vector<MediaType> tofColorTypes() {
    return {type("YUY2", 1280, 720), type("MJPG", 1920, 1080), type("YUY2", 640, 480, 30000, 1001)};
}

std::vector<MediaType> bellwickDepthTypes() { return {type("Y16", 1280, 800), type("Y16", 640, 400)}; }

std::vector<MediaType> bellwickIrTypes() { return {type("Y16", 1280, 800), type("Y10", 1280, 800)}; }

std::vector<MediaType> bellwickColorTypes() {
    return {type("YUY2", 1920, 1080), type("MJPG", 1920, 1080), type("MJPG", 1280, 720, 60)};
}

// What both Quilo families keep beside the common state: their camera parameters and device state.
void addQuiloRecords(CommandState& command, const CameraParameters& parameters) {
    command.structuredData[kCameraParametersId] = cameraParameterRecord(parameters);
    command.structuredData[kDeviceStateId] = deviceStateRecord(0);
}

}  // namespace

// The values of each control are given by position, so their order here must match the order of
// the fields in UvcControl.
std::vector<UvcControl> defaultUvcControls(UvcRole role) {
    using enum UvcControlUnit;
    // The last flag is set for colour only, so depth and infrared exposure differ from colour
    // exposure in this one value.
    const UvcControl exposure{CameraTerminal, 4, -13, -1, 1, -6, true, role == UvcRole::Color};
    const UvcControl exposurePriority{CameraTerminal, 19, 0, 1, 1, 0};
    // Depth and infrared get just three controls. Their ProcessingUnit control 9 has its own
    // range, 16 to 255 starting at 32, where the colour list has 0 to 100 starting at 0.
    if (role != UvcRole::Color) {
        return {exposure, exposurePriority, UvcControl{ProcessingUnit, 9, 16, 255, 1, 32}};
    }
    return {exposure,
            exposurePriority,
            UvcControl{CameraTerminal, 2, 0, 3, 1, 0},
            UvcControl{ProcessingUnit, 0, -64, 64, 1, 0},
            UvcControl{ProcessingUnit, 1, 0, 100, 1, 50},
            UvcControl{ProcessingUnit, 2, -180, 180, 1, 0},
            UvcControl{ProcessingUnit, 3, 0, 100, 1, 64},
            UvcControl{ProcessingUnit, 4, 0, 100, 1, 50},
            UvcControl{ProcessingUnit, 5, 72, 500, 1, 300},
            UvcControl{ProcessingUnit, 7, 2800, 6500, 10, 4600, true, true},
            UvcControl{ProcessingUnit, 8, 0, 2, 1, 1},
            UvcControl{ProcessingUnit, 9, 0, 100, 1, 0},
            UvcControl{ProcessingUnit, 13, 0, 2, 1, 1}};
}

// Each video function counts as two interfaces, and the vendor and HID functions add one each if
// present. The main Quilo device has 2 * 2 + 1 = 5, numbered 0 to 4, and a Tof camera with every
// function has 3 * 2 + 1 + 1 = 8.
size_t UsbDeviceDescription::interfaceCount() const { return uvc.size() * 2 + (vendor ? 1 : 0) + (hid ? 1 : 0); }

// The location given is that of a hub, with two USB devices below it: depth, infrared and the
// vendor interface on port 1, colour on port 2. Both devices carry the same serial, which shows
// that they belong to one camera.
CameraDescription quiloCamera(const UsbLocation& location, const std::string& serial, uint16_t pid, uint16_t colorPid) {
    CameraDescription camera;
    camera.name = "Quilo";
    camera.hubs.push_back(HubDescription{.location = location});

    UsbDeviceDescription main;
    main.pid = pid;
    main.serial = serial;
    main.location = below(location, 1);
    // The numbers go up by two because every video function takes two interfaces, which leaves 4
    // as the next free number for the vendor function.
    main.uvc = {function(0, UvcRole::Depth, quiloDepthTypes(), 50000000, true),
                function(2, UvcRole::Ir, quiloIrTypes(), 50000000)};
    main.vendor = VendorFunction{.mi = 4};

    UsbDeviceDescription color;
    color.pid = colorPid;
    color.serial = serial;
    color.location = below(location, 2);
    color.uvc = {function(0, UvcRole::Color, quiloColorTypes(), 15000000)};

    // The list takes copies, so both devices must be complete by now. Changes made to main or
    // color after this line would not reach the camera.
    camera.devices = {main, color};
    // This replaces the whole command state, so the extra records have to be added after it.
    camera.command = defaultCommandState(camera.name, serial);
    addQuiloRecords(camera.command, defaultCameraParameters(640, 480, 1280, 720));
    camera.command.structuredData[kExtensionParamsId] = extensionParamsRecord({1.25f, 7.5f, 600.0f, 0.0028f});
    camera.command.rawData[kTemperatureCompensationId] = temperatureCompensationRecord(
        {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x0F});
    return camera;
}

// One USB device carries all three streams here, so there is no hub and the location is that of
// the device itself. The three video functions fill interfaces 0 to 5 and the vendor function
// follows at 6.
CameraDescription quilo2Camera(const UsbLocation& location, const std::string& serial) {
    UsbDeviceDescription device;
    device.pid = 0x0660;
    device.serial = serial;
    device.location = location;
    device.uvc = {function(0, UvcRole::Depth, quilo2DepthTypes(), 1000000, true),
                  function(2, UvcRole::Ir, quilo2IrTypes(), 1000000),
                  function(4, UvcRole::Color, quilo2ColorTypes(), 1000000)};
    device.vendor = VendorFunction{.mi = 6};
    CameraDescription camera{
        .name = "Quilo2", .hubs = {}, .devices = {device}, .command = defaultCommandState("Quilo2", serial)};
    addQuiloRecords(camera.command, defaultCameraParameters(1280, 800, 1920, 1080));
    // Adds this property on top of the default ones. DeviceModel checks new values against min and
    // max, so it accepts 0 to 5 and refuses 6.
    camera.command.properties[kDepthUnitProperty] =
        PropertyValue{.current = 1, .min = 0, .max = 5, .step = 1, .def = 1};
    return camera;
}

// The video functions start at interface 1 because 0 belongs to the vendor function. Without the
// vendor function the others keep their numbers, so interfaceCount falls from 8 to 7 while HID
// stays at 7. The count therefore can't be used to work out the highest interface number.
CameraDescription tofCamera(const UsbLocation& location, const std::string& serial, uint16_t pid,
                            bool withVendorInterface) {
    UsbDeviceDescription device;
    device.pid = pid;
    device.serial = serial;
    device.location = location;
    device.uvc = {function(1, UvcRole::Color, tofColorTypes(), 1000),
                  function(3, UvcRole::Depth, tofDepthTypes(), 1000, true),
                  function(5, UvcRole::Ir, tofIrTypes(), 1000)};
    if (withVendorInterface) {
        device.vendor = VendorFunction{.mi = 0};
    }
    device.hid = HidFunction{.mi = 7};
    CameraDescription camera{
        .name = "Tof", .hubs = {}, .devices = {device}, .command = defaultCommandState("Tof", serial)};
    camera.command.structuredData[kCameraParametersId] =
        cameraParameterRecord(defaultCameraParameters(640, 480, 1280, 720));
    camera.command.structuredData[kDeviceStateId] = deviceStateRecord(0);
    addInertialUnitRecords(camera.command);
    return camera;
}

// Uses the same interface numbers as the Tof camera, but always has the vendor function and makes
// HID optional. It keeps the default command state, without the camera parameter and device state
// records that the Quilo and Tof cameras add.
CameraDescription bellwickCamera(const UsbLocation& location, const std::string& serial, bool withHid) {
    UsbDeviceDescription device;
    device.pid = 0x0630;
    device.serial = serial;
    device.location = location;
    device.uvc = {function(1, UvcRole::Color, bellwickColorTypes(), 1000),
                  function(3, UvcRole::Depth, bellwickDepthTypes(), 1000, true),
                  function(5, UvcRole::Ir, bellwickIrTypes(), 1000)};
    device.vendor = VendorFunction{.mi = 0};
    if (withHid) {
        device.hid = HidFunction{.mi = 7};
    }
    return CameraDescription{
        .name = "Bellwick", .hubs = {}, .devices = {device}, .command = defaultCommandState("Bellwick", serial)};
}

// Describes a device with a single vendor interface and no video or HID function, so
// interfaceCount gives 1. No serial is set on the USB device.
CameraDescription bootCamera(const UsbLocation& location, uint16_t pid) {
    UsbDeviceDescription device;
    device.pid = pid;
    // The USB version is binary-coded decimal, so 0x0200 means USB 2.0.
    device.bcdUsb = 0x0200;
    device.location = location;
    device.vendor = VendorFunction{.mi = 0};
    return CameraDescription{
        .name = "BootDevice", .hubs = {}, .devices = {device}, .command = defaultCommandState("BootDevice", "")};
}

}  // namespace kxemu
