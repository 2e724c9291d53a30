// Finding the device watcher's window and waiting for its registrations or its end.
#include "kxtest/WatcherWindow.hpp"

#include "kxtest/Eventually.hpp"
#include "platform/winapi/user/DeviceBroadcast.hpp"
#include "platform/winapi/user/WinUser.hpp"

namespace kxtest {

HWND watcherWindow() { return FindWindowExW(HWND_MESSAGE, nullptr, u"MINWINAPP", nullptr); }

bool waitUntilWatching(std::chrono::milliseconds timeout) {
    return eventually(
        [] {
            const HWND window = watcherWindow();
            return window != nullptr && winapi::registeredInterfaceClasses(window).size() == 5;
        },
        timeout);
}

bool waitUntilNoWatcherWindow(std::chrono::milliseconds timeout) {
    return eventually([] { return watcherWindow() == nullptr; }, timeout);
}

}  // namespace kxtest
