// A message-only window that records device-interface arrivals and removals.
#include "kxtest/InterfaceEventLog.hpp"

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/winapi/user/Dbt.hpp"
#include "platform/winapi/user/WinUser.hpp"

namespace kxtest {

namespace {

// Creating the log opens a message-only window and registers it for the notifications of all
// interface classes. The window carries the address of the log's event list, and its procedure
// appends to that list without a lock. Messages are handled when take() pumps the calling thread's
// queue, so take() belongs on the thread that created the log.
constexpr WCHAR kClassName[] = u"InterfaceEventLog";

LRESULT record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* events = reinterpret_cast<std::vector<InterfaceEvent>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The pointer is still null for messages sent during window creation, so those get the default
    // handling.
    if (message != WM_DEVICECHANGE || events == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
    DEV_BROADCAST_DEVICEINTERFACE_W header{};
    constexpr size_t kNameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    std::memcpy(&header, bytes, kNameOffset);
    InterfaceEvent event{wParam == DBT_DEVICEARRIVAL, header.dbcc_classguid, {}};
    // dbcc_size counts bytes from the structure's start: with the name at offset 28 and a size of
    // 34, units are read at 28, 30 and 32, or up to a zero unit.
    for (size_t at = kNameOffset; at + 2 <= header.dbcc_size; at += 2) {
        char16_t unit = 0;
        std::memcpy(&unit, bytes + at, 2);
        if (unit == 0)
            break;
        event.name += static_cast<char>(unit);
    }
    events->push_back(event);
    return 1;
}

}  // namespace

InterfaceEventLog::InterfaceEventLog() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = record;
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, kClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (window_ == nullptr) {
        throw std::runtime_error("no window for the interface event log");
    }
    // The window keeps this raw address, so the log must stay where it is until the window is
    // destroyed.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&events_));
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    registration_ = RegisterDeviceNotificationW(window_, &filter, DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
}

InterfaceEventLog::~InterfaceEventLog() {
    UnregisterDeviceNotification(registration_);
    // The window goes before its class, since a class with a live window cannot be unregistered.
    DestroyWindow(window_);
    UnregisterClassW(kClassName, nullptr);
}

std::vector<InterfaceEvent> InterfaceEventLog::take() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
    // The exchange leaves the list empty, so the next call returns only later events.
    return std::exchange(events_, {});
}

}  // namespace kxtest
