#pragma once

// How device-interface events reach the registered windows: the device host announces them
// (host/DeviceHost.hpp), and every window registered for the interface's class gets its own
// WM_DEVICECHANGE in its thread's queue.

#include <string_view>

#include "platform/winapi/base/Guid.hpp"
#include "platform/winapi/base/WinTypes.hpp"

namespace winapi {

void broadcastDeviceInterfaceEvent(DWORD event, const GUID& interfaceClass, std::u16string_view name);

}  // namespace winapi
