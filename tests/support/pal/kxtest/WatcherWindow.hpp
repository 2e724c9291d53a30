#pragma once

// Finding and waiting on the device watcher's window in tests.

#include <chrono>

#include "platform/winapi/base/WinTypes.hpp"

namespace kxtest {

// The device watcher's message-only window; null while none exists.
HWND watcherWindow();
// True once a watcher's window holds all five of its notification registrations.
bool waitUntilWatching(std::chrono::milliseconds timeout = std::chrono::seconds(5));
// True once no watcher window is left.
bool waitUntilNoWatcherWindow(std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace kxtest
