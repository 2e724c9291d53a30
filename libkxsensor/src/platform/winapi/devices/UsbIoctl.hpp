#pragma once

// The USB host controller and hub I/O controls and their records: packed, little-endian, laid
// out byte for byte as the hub driver writes them. Name records are variable-sized: a call
// with the fixed record learns ActualLength (the bytes of the whole record, name and
// terminating zero included); a second call with a buffer of that length receives the name.

#include "platform/winapi/base/WinTypes.hpp"

inline constexpr DWORD IOCTL_USB_GET_ROOT_HUB_NAME = 0x220408;     // to a host controller
inline constexpr DWORD IOCTL_USB_GET_NODE_INFORMATION = 0x220408;  // to a hub
inline constexpr DWORD IOCTL_USB_GET_NODE_CONNECTION_NAME = 0x220414;
inline constexpr DWORD IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME = 0x220420;
inline constexpr DWORD IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX = 0x220448;

enum USB_HUB_NODE : uint32_t { UsbHub = 0, UsbMIParent = 1 };

enum USB_CONNECTION_STATUS : uint32_t {
    NoDeviceConnected = 0,
    DeviceConnected = 1,
};

enum USB_DEVICE_SPEED : uint8_t { UsbLowSpeed = 0, UsbFullSpeed = 1, UsbHighSpeed = 2, UsbSuperSpeed = 3 };

#pragma pack(push, 1)

struct USB_ROOT_HUB_NAME {
    ULONG ActualLength;
    WCHAR RootHubName[1];
};

struct USB_HUB_DESCRIPTOR {
    UCHAR bDescriptorLength;
    UCHAR bDescriptorType;
    UCHAR bNumberOfPorts;
    USHORT wHubCharacteristics;
    UCHAR bPowerOnToPowerGood;
    UCHAR bHubControlCurrent;
    UCHAR bRemoveAndPowerMask[64];
};

struct USB_HUB_INFORMATION {
    USB_HUB_DESCRIPTOR HubDescriptor;
    BOOLEAN HubIsBusPowered;
};

struct USB_MI_PARENT_INFORMATION {
    ULONG NumberOfInterfaces;
};

struct USB_NODE_INFORMATION {
    uint32_t NodeType;  // USB_HUB_NODE
    union {
        USB_HUB_INFORMATION HubInformation;
        USB_MI_PARENT_INFORMATION MiParentInformation;
    } u;
};

struct USB_DEVICE_DESCRIPTOR {
    UCHAR bLength;
    UCHAR bDescriptorType;
    USHORT bcdUSB;
    UCHAR bDeviceClass;
    UCHAR bDeviceSubClass;
    UCHAR bDeviceProtocol;
    UCHAR bMaxPacketSize0;
    USHORT idVendor;
    USHORT idProduct;
    USHORT bcdDevice;
    UCHAR iManufacturer;
    UCHAR iProduct;
    UCHAR iSerialNumber;
    UCHAR bNumConfigurations;
};

// The fixed part; pipe records (none reported here) would follow.
struct USB_NODE_CONNECTION_INFORMATION_EX {
    ULONG ConnectionIndex;
    USB_DEVICE_DESCRIPTOR DeviceDescriptor;
    UCHAR CurrentConfigurationValue;
    UCHAR Speed;
    BOOLEAN DeviceIsHub;
    USHORT DeviceAddress;
    ULONG NumberOfOpenPipes;
    uint32_t ConnectionStatus;  // USB_CONNECTION_STATUS
};

struct USB_NODE_CONNECTION_NAME {
    ULONG ConnectionIndex;
    ULONG ActualLength;
    WCHAR NodeName[1];
};

struct USB_NODE_CONNECTION_DRIVERKEY_NAME {
    ULONG ConnectionIndex;
    ULONG ActualLength;
    WCHAR DriverKeyName[1];
};

#pragma pack(pop)

static_assert(sizeof(USB_ROOT_HUB_NAME) == 6);
static_assert(sizeof(USB_NODE_INFORMATION) == 76);
static_assert(offsetof(USB_NODE_INFORMATION, u.HubInformation.HubDescriptor.bNumberOfPorts) == 6);
static_assert(sizeof(USB_NODE_CONNECTION_INFORMATION_EX) == 35);
static_assert(offsetof(USB_NODE_CONNECTION_INFORMATION_EX, DeviceDescriptor.bcdUSB) == 6);
static_assert(offsetof(USB_NODE_CONNECTION_INFORMATION_EX, DeviceIsHub) == 24);
static_assert(offsetof(USB_NODE_CONNECTION_INFORMATION_EX, ConnectionStatus) == 31);
static_assert(sizeof(USB_NODE_CONNECTION_NAME) == 10 && offsetof(USB_NODE_CONNECTION_NAME, NodeName) == 8);
static_assert(sizeof(USB_NODE_CONNECTION_DRIVERKEY_NAME) == 10);
