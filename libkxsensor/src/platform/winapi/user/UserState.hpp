#pragma once

// The stand-in's window state: classes, windows, each thread's queue of messages and the
// device-notification registrations, under one lock. Window procedures are always called
// with the lock released.

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/winapi/base/Guid.hpp"
#include "platform/winapi/user/WinUser.hpp"

namespace winapi {

struct WindowClass {
    std::u16string name;
    WNDPROC procedure = nullptr;
    ATOM atom = 0;
};

struct WindowRecord {
    std::u16string className;
    std::u16string name;
    WNDPROC procedure = nullptr;
    LONG_PTR userData = 0;
    std::thread::id owner;
};

// A message sent from another thread, waiting for the owner's next PeekMessageW. `storage`
// keeps what LPARAM points to alive until the procedure has returned.
struct SentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::shared_ptr<void> storage;
};

struct ThreadQueue {
    std::deque<SentMessage> sent;
    std::deque<MSG> posted;
};

struct DeviceRegistration {
    HWND window = nullptr;
    GUID interfaceClass{};
    bool allClasses = false;
};

struct UserState {
    static UserState& instance();

    // Null when the handle names no window.
    WindowRecord* window(HWND handle);
    // Drops the queues of threads that own no window and have nothing queued.
    void dropIdleQueues();

    std::mutex mutex;
    std::vector<WindowClass> classes;
    std::map<uintptr_t, WindowRecord> windows;  // by handle value, which grows: creation order
    std::map<std::thread::id, ThreadQueue> queues;
    std::map<uintptr_t, DeviceRegistration> registrations;
    uintptr_t nextWindow = 0x10010;
    uintptr_t nextRegistration = 0x20010;
    ATOM nextAtom = 0xC000;
    bool refuseWindows = false;
};

bool sameClassName(std::u16string_view a, std::u16string_view b);

}  // namespace winapi
