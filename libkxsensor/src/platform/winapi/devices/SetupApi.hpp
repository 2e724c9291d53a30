#pragma once

// Device information sets: the device nodes of a class or enumerator, their device interfaces
// and registry properties. A set is a snapshot of the current host's tree when it is made.
// Variable-sized results follow the two-call rule: a call without room fails with
// ERROR_INSUFFICIENT_BUFFER and reports the size needed.

#include "platform/winapi/base/Guid.hpp"
#include "platform/winapi/base/WinTypes.hpp"
#include "platform/winapi/host/DeviceNode.hpp"

using HDEVINFO = void*;

inline constexpr DWORD DIGCF_DEFAULT = 0x00000001;
inline constexpr DWORD DIGCF_PRESENT = 0x00000002;
inline constexpr DWORD DIGCF_ALLCLASSES = 0x00000004;
inline constexpr DWORD DIGCF_PROFILE = 0x00000008;
inline constexpr DWORD DIGCF_DEVICEINTERFACE = 0x00000010;

inline constexpr DWORD SPINT_ACTIVE = 0x00000001;

inline constexpr DWORD SPDRP_DRIVER = 0x00000009;
inline constexpr DWORD REG_SZ = 1;

struct SP_DEVINFO_DATA {
    DWORD cbSize;
    GUID ClassGuid;
    DWORD DevInst;
    ULONG_PTR Reserved;
};
using PSP_DEVINFO_DATA = SP_DEVINFO_DATA*;

struct SP_DEVICE_INTERFACE_DATA {
    DWORD cbSize;
    GUID InterfaceClassGuid;
    DWORD Flags;
    ULONG_PTR Reserved;
};
using PSP_DEVICE_INTERFACE_DATA = SP_DEVICE_INTERFACE_DATA*;

// Variable-sized: the path runs on past the declared array. cbSize is sizeof of the record (8).
struct SP_DEVICE_INTERFACE_DETAIL_DATA_W {
    DWORD cbSize;
    WCHAR DevicePath[ANYSIZE_ARRAY];
};
using PSP_DEVICE_INTERFACE_DETAIL_DATA_W = SP_DEVICE_INTERFACE_DETAIL_DATA_W*;
static_assert(sizeof(SP_DEVINFO_DATA) == 32 && sizeof(SP_DEVICE_INTERFACE_DATA) == 32);
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) == 8);

// Without DIGCF_DEVICEINTERFACE the class is a setup class; with it an interface class (any
// with DIGCF_ALLCLASSES). The enumerator, when given, is a device instance id or the first
// piece of one ("USB"). Only the local machine (no machine name) and new sets are served.
HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR enumerator, HWND parent, DWORD flags);
HDEVINFO SetupDiGetClassDevsExW(const GUID* classGuid, PCWSTR enumerator, HWND parent, DWORD flags,
                                HDEVINFO deviceInfoSet, PCWSTR machineName, PVOID reserved);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);

// ERROR_NO_MORE_ITEMS past the last device.
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA device);
// The index counts the interfaces of the class over the set's devices, or over one device.
BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA device, const GUID* interfaceClass, DWORD index,
                                 PSP_DEVICE_INTERFACE_DATA interfaceData);
// `required` is the bytes of the detail record with the path and its terminating zero.
BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA interfaceData,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD detailSize, PDWORD required,
                                      PSP_DEVINFO_DATA device);
// SPDRP_DRIVER only, as REG_SZ; ERROR_INVALID_DATA when the node has no driver.
BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD property, PDWORD valueType,
                                       PBYTE buffer, DWORD bufferSize, PDWORD required);
