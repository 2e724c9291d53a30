#pragma once

// One node of the device tree that a DeviceHost shows: a host controller, a hub, a USB device,
// or a child node serving one function of a composite USB device.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/winapi/base/Guid.hpp"
#include "platform/winapi/base/WinTypes.hpp"

using DEVINST = DWORD;

inline constexpr size_t MAX_DEVICE_ID_LEN = 200;

namespace winapi {

// A device interface the node registers: its class and its path (\\?\...).
struct DeviceInterface {
    GUID interfaceClass{};
    std::string path;
};

// What the hub driver reports about a USB device on one of its ports.
struct UsbConnection {
    uint8_t port = 0;
    uint16_t bcdUsb = 0x0200;
    uint16_t vid = 0;
    uint16_t pid = 0;
};

struct DeviceNode {
    std::string instanceId;        // at most MAX_DEVICE_ID_LEN characters
    std::string parentInstanceId;  // empty for a root of the tree
    GUID setupClass{};
    std::string driverKey;  // the SPDRP_DRIVER property; empty when no driver is bound
    std::vector<DeviceInterface> interfaces;
    std::optional<UsbConnection> connection;       // the node sits on a port of its parent hub
    uint8_t hubPortCount = 0;                      // non-zero: the node is a hub (root hubs too)
    std::optional<uint32_t> hostControllerNumber;  // opened as "\\.\HCD<n>"
    // A fault to script: the length hubs report (ActualLength) for records that name this node
    // (its connection name, its driver key, a root hub's name) instead of the true one.
    std::optional<uint32_t> reportedNameLength;

    DEVINST devInst = 0;  // assigned by the host when the node is added
};

}  // namespace winapi
