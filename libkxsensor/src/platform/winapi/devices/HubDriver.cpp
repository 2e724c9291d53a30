// The stand-in hub driver: the USB I/O controls of host controllers and hubs.
#include "platform/winapi/devices/HubDriver.hpp"

#include <cstring>
#include <optional>
#include <string>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/StringApi.hpp"
#include "platform/winapi/devices/UsbIoctl.hpp"

namespace winapi {

namespace {

constexpr UCHAR kHubDescriptorType = 0x29;
constexpr UCHAR kDeviceDescriptorType = 0x01;

// A variable-sized name record: ActualLength at `lengthOffset`, the name from `nameOffset`.
// When the whole record does not fit, only the fixed part is written and the name left zero.
DWORD writeNameRecord(const IoBuffers& io, size_t lengthOffset, size_t nameOffset, const std::string& name,
                      std::optional<uint32_t> reportedLength, DWORD& written) {
    const std::u16string text = toUtf16(name);
    const size_t fullSize = nameOffset + (text.size() + 1) * sizeof(WCHAR);
    const auto actualLength = static_cast<ULONG>(reportedLength.value_or(static_cast<uint32_t>(fullSize)));
    std::memcpy(io.output + lengthOffset, &actualLength, sizeof actualLength);
    if (io.outputSize >= fullSize) {
        std::memcpy(io.output + nameOffset, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        written = static_cast<DWORD>(fullSize);
    } else {
        std::memset(io.output + nameOffset, 0, io.outputSize - nameOffset);
        written = io.outputSize;
    }
    return ERROR_SUCCESS;
}

const DeviceNode* rootHubOf(const DeviceTree& tree, const DeviceNode& controller) {
    for (const DeviceNode& node : tree.nodes()) {
        if (node.hubPortCount > 0 && tree.parentOf(node) == &controller) {
            return &node;
        }
    }
    return nullptr;
}

// The port that a connection record names, read before the output (which may be the same
// buffer) is written.
DWORD readPort(const DeviceNode& hub, const IoBuffers& io, size_t recordSize, uint8_t& port) {
    if (io.input == nullptr || io.output == nullptr || io.inputSize < recordSize || io.outputSize < recordSize) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    ULONG index = 0;
    std::memcpy(&index, io.input, sizeof index);
    if (index == 0 || index > hub.hubPortCount) {
        return ERROR_INVALID_PARAMETER;
    }
    port = static_cast<uint8_t>(index);
    return ERROR_SUCCESS;
}

DWORD nodeInformation(const DeviceNode& hub, const IoBuffers& io, DWORD& written) {
    if (io.output == nullptr || io.outputSize < sizeof(USB_NODE_INFORMATION)) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    USB_NODE_INFORMATION information{};
    information.NodeType = UsbHub;
    USB_HUB_DESCRIPTOR& descriptor = information.u.HubInformation.HubDescriptor;
    descriptor.bDescriptorLength = 9;
    descriptor.bDescriptorType = kHubDescriptorType;
    descriptor.bNumberOfPorts = hub.hubPortCount;
    std::memcpy(io.output, &information, sizeof information);
    written = sizeof information;
    return ERROR_SUCCESS;
}

DWORD connectionInformation(const DeviceTree& tree, const DeviceNode& hub, const IoBuffers& io, DWORD& written) {
    uint8_t port = 0;
    if (DWORD error = readPort(hub, io, sizeof(USB_NODE_CONNECTION_INFORMATION_EX), port); error != ERROR_SUCCESS) {
        return error;
    }
    USB_NODE_CONNECTION_INFORMATION_EX information{};
    information.ConnectionIndex = port;
    information.ConnectionStatus = NoDeviceConnected;
    if (const DeviceNode* device = tree.childOnPort(hub, port)) {
        const UsbConnection& connection = *device->connection;
        USB_DEVICE_DESCRIPTOR& descriptor = information.DeviceDescriptor;
        descriptor.bLength = sizeof(USB_DEVICE_DESCRIPTOR);
        descriptor.bDescriptorType = kDeviceDescriptorType;
        descriptor.bcdUSB = connection.bcdUsb;
        descriptor.bMaxPacketSize0 = connection.bcdUsb >= 0x0300 ? 9 : 64;
        descriptor.idVendor = connection.vid;
        descriptor.idProduct = connection.pid;
        descriptor.bNumConfigurations = 1;
        information.CurrentConfigurationValue = 1;
        information.Speed = connection.bcdUsb >= 0x0300 ? UsbSuperSpeed : UsbHighSpeed;
        information.DeviceIsHub = device->hubPortCount > 0;
        information.DeviceAddress = static_cast<USHORT>(device->devInst % 127 + 1);
        information.ConnectionStatus = DeviceConnected;
    }
    std::memcpy(io.output, &information, sizeof information);
    written = sizeof information;
    return ERROR_SUCCESS;
}

// Connection name (the hub on a port) and driver key name (the device on a port) share a layout.
DWORD connectionName(const DeviceTree& tree, const DeviceNode& hub, const IoBuffers& io, bool driverKey,
                     DWORD& written) {
    uint8_t port = 0;
    if (DWORD error = readPort(hub, io, sizeof(USB_NODE_CONNECTION_NAME), port); error != ERROR_SUCCESS) {
        return error;
    }
    const DeviceNode* device = tree.childOnPort(hub, port);
    if (device == nullptr) {
        return ERROR_DEVICE_NOT_CONNECTED;
    }
    const std::string name = driverKey ? device->driverKey : DeviceTree::hubName(*device);
    const ULONG index = port;
    std::memcpy(io.output, &index, sizeof index);
    return writeNameRecord(io, offsetof(USB_NODE_CONNECTION_NAME, ActualLength),
                           offsetof(USB_NODE_CONNECTION_NAME, NodeName), name, device->reportedNameLength, written);
}

}  // namespace

DWORD hostControllerControl(const DeviceTree& tree, const DeviceNode& controller, DWORD code, const IoBuffers& io,
                            DWORD& written) {
    if (code != IOCTL_USB_GET_ROOT_HUB_NAME) {
        return ERROR_INVALID_FUNCTION;
    }
    if (io.output == nullptr || io.outputSize < sizeof(USB_ROOT_HUB_NAME)) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    const DeviceNode* rootHub = rootHubOf(tree, controller);
    if (rootHub == nullptr) {
        return ERROR_DEVICE_NOT_CONNECTED;
    }
    return writeNameRecord(io, offsetof(USB_ROOT_HUB_NAME, ActualLength), offsetof(USB_ROOT_HUB_NAME, RootHubName),
                           DeviceTree::hubName(*rootHub), rootHub->reportedNameLength, written);
}

DWORD hubControl(const DeviceTree& tree, const DeviceNode& hub, DWORD code, const IoBuffers& io, DWORD& written) {
    switch (code) {
    case IOCTL_USB_GET_NODE_INFORMATION: return nodeInformation(hub, io, written);
    case IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX: return connectionInformation(tree, hub, io, written);
    case IOCTL_USB_GET_NODE_CONNECTION_NAME: return connectionName(tree, hub, io, false, written);
    case IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME: return connectionName(tree, hub, io, true, written);
    default: return ERROR_INVALID_FUNCTION;
    }
}

}  // namespace winapi
