// Stand-in device-interface notifications: registrations and the broadcast to their windows.
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/host/DeviceHost.hpp"
#include "platform/winapi/user/Dbt.hpp"
#include "platform/winapi/user/DeviceBroadcast.hpp"
#include "platform/winapi/user/UserState.hpp"

namespace winapi {

namespace {

// The three DWORDs and the GUID put the name at byte 28, although the whole struct, with one
// character and padding, takes 32.
constexpr size_t kNameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);

// One record per recipient, in storage aligned for the record's fields.
std::shared_ptr<std::vector<uint64_t>> interfaceRecord(const GUID& interfaceClass, std::u16string_view name) {
    // The extra character is the terminator. A name of 3 characters gives 28 + 4 * 2 = 36 bytes,
    // which is what dbcc_size reports, while the storage rounds up to 5 words, or 40 bytes.
    const size_t size = kNameOffset + (name.size() + 1) * sizeof(WCHAR);
    auto storage = std::make_shared<std::vector<uint64_t>>((size + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    auto* bytes = reinterpret_cast<uint8_t*>(storage->data());
    DEV_BROADCAST_DEVICEINTERFACE_W header{};
    header.dbcc_size = static_cast<DWORD>(size);
    header.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    header.dbcc_classguid = interfaceClass;
    // Copies just the part before the name. The name then follows at byte 28, and its terminator
    // is a zero left from filling the storage.
    std::memcpy(bytes, &header, kNameOffset);
    std::memcpy(bytes + kNameOffset, name.data(), name.size() * sizeof(WCHAR));
    return storage;
}

}  // namespace

// Queues the event and returns without waiting; each procedure runs later, in its own thread's
// PeekMessageW. A window with two matching registrations gets two messages.
void broadcastDeviceInterfaceEvent(DWORD event, const GUID& interfaceClass, std::u16string_view name) {
    UserState& state = UserState::instance();
    std::lock_guard lock(state.mutex);
    for (const auto& [handle, registration] : state.registrations) {
        const WindowRecord* window = state.window(registration.window);
        // DestroyWindow does not remove registrations, so an entry may name a window that is gone.
        if (window == nullptr || (!registration.allClasses && !(registration.interfaceClass == interfaceClass))) {
            continue;
        }
        auto record = interfaceRecord(interfaceClass, name);
        const auto lParam = reinterpret_cast<LPARAM>(record->data());
        // LPARAM is a bare pointer into the record, so the message also carries the shared pointer
        // that keeps the record alive.
        state.queues[window->owner].sent.push_back({registration.window, WM_DEVICECHANGE, event, lParam, record});
    }
}

std::vector<GUID> registeredInterfaceClasses(HWND window) {
    UserState& state = UserState::instance();
    std::lock_guard lock(state.mutex);
    std::vector<GUID> classes;
    // Keys grow with each registration, so walking the map gives the order of registration.
    for (const auto& [handle, registration] : state.registrations) {
        if (registration.window == window) {
            classes.push_back(registration.allClasses ? GUID_NULL : registration.interfaceClass);
        }
    }
    return classes;
}

size_t deviceNotificationRegistrations() {
    UserState& state = UserState::instance();
    std::lock_guard lock(state.mutex);
    return state.registrations.size();
}

}  // namespace winapi

using winapi::UserState;

HDEVNOTIFY RegisterDeviceNotificationW(HANDLE recipient, LPVOID filter, DWORD flags) {
    // With the all-classes bit masked out, nothing may remain, as the window-handle flag is 0.
    // Flags of 4 pass; flags of 1 or 5 are refused.
    if ((flags & ~DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != DEVICE_NOTIFY_WINDOW_HANDLE) {
        SetLastError(ERROR_NOT_SUPPORTED);  // only windows receive notifications here
        return nullptr;
    }
    DEV_BROADCAST_DEVICEINTERFACE_W request{};
    if (filter == nullptr) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The filter may be shorter than a full record, so just its 12-byte header is read first. The
    // full 32 bytes are copied once dbcc_size has vouched for them.
    std::memcpy(&request, filter, sizeof(DEV_BROADCAST_HDR));
    if (request.dbcc_devicetype != DBT_DEVTYP_DEVICEINTERFACE) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (request.dbcc_size < sizeof(DEV_BROADCAST_DEVICEINTERFACE_W)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    std::memcpy(&request, filter, sizeof request);
    const bool allClasses = (flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != 0;
    // A registration for every class names no single class to ask the host about. The host is
    // asked before the state's lock is taken, so its code does not run under that lock.
    if (!allClasses) {
        if (auto host = winapi::currentDeviceHost(); host && host->refusesNotifications(request.dbcc_classguid)) {
            SetLastError(ERROR_SERVICE_NOT_ACTIVE);
            return nullptr;
        }
    }
    UserState& state = UserState::instance();
    std::lock_guard lock(state.mutex);
    const auto window = static_cast<HWND>(recipient);
    if (state.window(window) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Handles run 0x20010, 0x20012 and so on, and the growing value doubles as the map key.
    const uintptr_t handle = state.nextRegistration;
    state.nextRegistration += 2;
    state.registrations[handle] = {window, request.dbcc_classguid, allClasses};
    return reinterpret_cast<HDEVNOTIFY>(handle);
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY handle) {
    UserState& state = UserState::instance();
    std::lock_guard lock(state.mutex);
    // A handle that was already unregistered erases nothing and so fails. Events queued before the
    // call are not withdrawn.
    if (state.registrations.erase(reinterpret_cast<uintptr_t>(handle)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
