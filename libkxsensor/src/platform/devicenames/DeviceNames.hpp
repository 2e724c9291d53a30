#pragma once

// The names Windows gives USB device nodes and interfaces, made from a device's place on the
// bus, its ids, serial and interface numbers. One module serves every producer of such names
// (the device tree and video sources the emulator gives the stand-in, the strings the USB
// backend needs), so the same camera carries the same uid and hub id on every side. A library of
// its own, so that neither side depends on the other for it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace devicenames {

// A device's place on the USB tree: bus number and port chain from the root hub down.
// An empty chain is the root hub of the bus.
struct UsbLocation {
    uint8_t bus = 0;
    std::vector<uint8_t> ports;

    bool isRootHub() const { return ports.empty(); }
    UsbLocation parent() const;  // the root hub's parent is itself
    std::string text() const;    // "usb1" for a root hub, "1-2.3" otherwise, as sysfs names them
    bool operator==(const UsbLocation&) const = default;
};

// FNV-1a over the bytes, as 8 lower-case hexadecimal digits.
std::string nameHash(std::string_view text);

// A serial serves as instance part when it is printable ASCII without '#', '&' and '\'.
bool isUsableSerial(std::string_view serial);

// Instance part of a device node: the serial when usable, else "5&<H(parent location)>&0&<port>";
// a root hub's is "4&<H(bus)>&0&0".
std::string deviceInstancePart(const UsbLocation& location, std::string_view serial);

// \\?\usb#vid_xxxx&pid_xxxx#<instance>#{class}; hubs carry the hub interface class.
std::string devicePath(uint16_t vid, uint16_t pid, std::string_view instance, bool isHub = false);

// USB\VID_XXXX&PID_XXXX\<instance>
std::string deviceInstanceId(uint16_t vid, uint16_t pid, std::string_view instance);

// Unique id of a composite device, shared by all its interfaces.
std::string compositeUid(uint16_t vid, uint16_t pid, std::string_view instance);

// Instance part of the child node that serves interface mi: "6&<uid>&0&<mi as 4 digits>".
std::string interfaceInstancePart(std::string_view uid, uint8_t mi);

enum class InterfacePathKind { UsbDevice, VideoCapture, Capture };

// \\?\usb#vid_xxxx&pid_xxxx&mi_nn#6&<uid>&0&nnnn#{class}; video-capture paths, the symbolic
// links of capture sources, end in the camera class and "\global", the same function's
// interface of the general capture category in that category and "\global". Always lower case.
std::string interfacePath(uint16_t vid, uint16_t pid, uint8_t mi, std::string_view uid, InterfacePathKind kind);

// \\?\hid#vid_xxxx&pid_xxxx&mi_nn#7&<H(child instance id)>&0&0000#{hid class}: the HID
// interface of the collection that the HID function nn of a composite device serves. Lower case.
std::string hidInterfacePath(uint16_t vid, uint16_t pid, uint8_t mi, std::string_view uid);

// USB\VID_XXXX&PID_XXXX&MI_NN\6&<UID>&0&NNNN, the instance id of a composite device's child node.
std::string interfaceInstanceId(uint16_t vid, uint16_t pid, uint8_t mi, std::string_view uid);

// The root hub of a bus, \\?\usb#root_hub30#<instance>#{hub class}, its instance id
// USB\ROOT_HUB30\<instance> (the instance part is the root hub's, above), and the instance id of
// the host controller that serves the bus.
std::string rootHubPath(uint8_t bus);
std::string rootHubInstanceId(uint8_t bus);
std::string hostControllerInstanceId(uint8_t bus);

inline constexpr std::string_view kUsbDeviceInterfaceClass = "{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
inline constexpr std::string_view kUsbHubInterfaceClass = "{f18a0e88-c30c-11d0-8815-00a0c906bed8}";
inline constexpr std::string_view kVideoCaptureInterfaceClass = "{e5323777-f976-4f5b-9b55-b94699c46e44}";
inline constexpr std::string_view kCaptureInterfaceClass = "{65e8773d-8f56-11d0-a3b9-00a0c9223196}";
inline constexpr std::string_view kHidInterfaceClass = "{4d1e55b2-f16f-11cf-88cb-001111000030}";

}  // namespace devicenames
