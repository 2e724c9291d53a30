#pragma once

// How device-interface events reach the registered windows: the device host announces them
// (host/DeviceHost.hpp), and every window registered for the interface's class gets its own
// WM_DEVICECHANGE in its thread's queue.

#include <string_view>
#include <vector>

#include "platform/winapi/base/Guid.hpp"
#include "platform/winapi/base/WinTypes.hpp"

namespace winapi {

void broadcastDeviceInterfaceEvent(DWORD event, const GUID& interfaceClass, std::u16string_view name);

// The classes the window is registered for, in the order of registration (GUID_NULL for a
// registration of every class).
std::vector<GUID> registeredInterfaceClasses(HWND window);
// The registrations held, by every window.
size_t deviceNotificationRegistrations();

}  // namespace winapi
