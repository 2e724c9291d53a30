// The Windows-style names of USB nodes and interfaces, made from a location, ids and serial.
#include "platform/devicenames/DeviceNames.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace devicenames {

namespace {

std::string lower(std::string_view text) {
    std::string result(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 0x7f can have.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

template <typename... Numbers>
std::string format(const char* pattern, Numbers... numbers) {
    // Only fixed text and numbers go through this buffer, which snprintf would cut at 95
    // characters. Callers append instance and uid strings outside it, so their length has no limit
    // here.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, static_cast<unsigned>(numbers)...);
    return buffer;
}

}  // namespace

UsbLocation UsbLocation::parent() const {
    UsbLocation result = *this;
    // pop_back on an empty vector is undefined, and an empty chain is a valid location.
    if (!result.ports.empty()) {
        result.ports.pop_back();
    }
    return result;
}

std::string UsbLocation::text() const {
    if (ports.empty()) {
        return "usb" + std::to_string(bus);
    }
    std::string result = std::to_string(bus) + "-";
    for (size_t i = 0; i < ports.size(); ++i) {
        result += (i == 0 ? "" : ".") + std::to_string(ports[i]);
    }
    return result;
}

std::string nameHash(std::string_view text) {
    // The offset basis of 32-bit FNV-1a, hence also the hash of an empty text. The multiplication
    // relies on unsigned wrap-around.
    uint32_t hash = 0x811c9dc5u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x01000193u;
    }
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08x", hash);
    return buffer;
}

bool isUsableSerial(std::string_view serial) {
    // '#' and '\' separate the parts of paths and instance ids, and '&' the pieces within a part,
    // so a serial with one of them would shift what a parser finds. Bytes above 0x7f fail whether
    // char is signed or not.
    return !serial.empty() && std::all_of(serial.begin(), serial.end(), [](char c) {
        return c > 0x20 && c < 0x7f && c != '#' && c != '&' && c != '\\';
    });
}

std::string deviceInstancePart(const UsbLocation& location, std::string_view serial) {
    // Tested first, because the last return calls ports.back(), which needs a non-empty chain.
    if (location.isRootHub()) {
        return "4&" + nameHash(std::to_string(location.bus)) + "&0&0";
    }
    if (isUsableSerial(serial)) {
        return std::string(serial);
    }
    // For 1-2.3 this hashes "1-2" and ends in 3, so devices on one hub share the hash and differ
    // by port. Directly on a root hub the hashed text is "usb1".
    return "5&" + nameHash(location.parent().text()) + "&0&" + std::to_string(location.ports.back());
}

std::string devicePath(uint16_t vid, uint16_t pid, std::string_view instance, bool isHub) {
    return format("\\\\?\\usb#vid_%04x&pid_%04x#", vid, pid) + std::string(instance) + "#" +
           std::string(isHub ? kUsbHubInterfaceClass : kUsbDeviceInterfaceClass);
}

std::string deviceInstanceId(uint16_t vid, uint16_t pid, std::string_view instance) {
    return format("USB\\VID_%04X&PID_%04X\\", vid, pid) + std::string(instance);
}

std::string compositeUid(uint16_t vid, uint16_t pid, std::string_view instance) {
    // Lower-cased before hashing, so an instance spelled in either case gives the same uid.
    return nameHash(format("usb\\vid_%04x&pid_%04x\\", vid, pid) + lower(instance));
}

std::string interfaceInstancePart(std::string_view uid, uint8_t mi) {
    // The number is decimal: interface 10 ends in "0010".
    return "6&" + std::string(uid) + format("&0&%04u", mi);
}

std::string interfacePath(uint16_t vid, uint16_t pid, uint8_t mi, std::string_view uid, InterfacePathKind kind) {
    std::string path = format("\\\\?\\usb#vid_%04x&pid_%04x&mi_%02u#", vid, pid, mi) + interfaceInstancePart(uid, mi);
    switch (kind) {
    case InterfacePathKind::VideoCapture: path += "#" + std::string(kVideoCaptureInterfaceClass) + "\\global"; break;
    case InterfacePathKind::Capture: path += "#" + std::string(kCaptureInterfaceClass) + "\\global"; break;
    case InterfacePathKind::UsbDevice: path += "#" + std::string(kUsbDeviceInterfaceClass); break;
    }
    // Covers the uid too, which may arrive in upper case from an instance id.
    return lower(path);
}

std::string hidInterfacePath(uint16_t vid, uint16_t pid, uint8_t mi, std::string_view uid) {
    // interfaceInstanceId returns upper case, and the hash depends on case, so the id is lowered
    // first.
    const std::string collection = "7&" + nameHash(lower(interfaceInstanceId(vid, pid, mi, uid))) + "&0&0000";
    return lower(format("\\\\?\\hid#vid_%04x&pid_%04x&mi_%02u#", vid, pid, mi) + collection + "#" +
                 std::string(kHidInterfaceClass));
}

std::string interfaceInstanceId(uint16_t vid, uint16_t pid, uint8_t mi, std::string_view uid) {
    // The pattern is upper case already; only the instance part needs raising, so uid 0a1b2c3d
    // with interface 1 ends in "6&0A1B2C3D&0&0001".
    return format("USB\\VID_%04X&PID_%04X&MI_%02u\\", vid, pid, mi) + upper(interfaceInstancePart(uid, mi));
}

std::string rootHubPath(uint8_t bus) {
    // The empty port chain selects the root hub form, so the empty serial is not looked at.
    // rootHubInstanceId makes the same part, which keeps the two names matching.
    return "\\\\?\\usb#root_hub30#" + deviceInstancePart(UsbLocation{bus, {}}, "") + "#" +
           std::string(kUsbHubInterfaceClass);
}

std::string rootHubInstanceId(uint8_t bus) {
    return "USB\\ROOT_HUB30\\" + deviceInstancePart(UsbLocation{bus, {}}, "");
}

std::string hostControllerInstanceId(uint8_t bus) {
    // The "pci" prefix makes the hashed text differ from the bare bus number hashed for the root
    // hub.
    return "PCI\\CC_0C0330\\3&" + nameHash("pci" + std::to_string(bus)) + "&0&" + std::to_string(bus);
}

}  // namespace devicenames
