#pragma once

// Device-interface notifications: a window registers for the arrival and removal of the device
// interfaces of a class and receives WM_DEVICECHANGE, with the event in WPARAM and a
// DEV_BROADCAST_DEVICEINTERFACE_W record in LPARAM that is valid while the procedure runs.

#include "platform/winapi/base/Guid.hpp"
#include "platform/winapi/base/WinTypes.hpp"

using HDEVNOTIFY = void*;

inline constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 0x00000005;
inline constexpr DWORD DBT_DEVICEARRIVAL = 0x8000;
inline constexpr DWORD DBT_DEVICEREMOVECOMPLETE = 0x8004;

inline constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0x00000000;
inline constexpr DWORD DEVICE_NOTIFY_ALL_INTERFACE_CLASSES = 0x00000004;

struct DEV_BROADCAST_HDR {
    DWORD dbch_size;
    DWORD dbch_devicetype;
    DWORD dbch_reserved;
};

// dbcc_size counts the whole record, the NUL-terminated name included.
struct DEV_BROADCAST_DEVICEINTERFACE_W {
    DWORD dbcc_size;
    DWORD dbcc_devicetype;
    DWORD dbcc_reserved;
    GUID dbcc_classguid;
    WCHAR dbcc_name[1];
};
static_assert(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) == 32);

// Registers the window for the interfaces of the filter's class (of every class with
// DEVICE_NOTIFY_ALL_INTERFACE_CLASSES). The filter must be a device-interface record.
HDEVNOTIFY RegisterDeviceNotificationW(HANDLE recipient, LPVOID filter, DWORD flags);
BOOL UnregisterDeviceNotification(HDEVNOTIFY handle);
