// Stand-in windows: classes, message-only windows, user data and window look-up.
#include <algorithm>
#include <string>
#include <utility>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/user/UserState.hpp"
#include "platform/winapi/user/WinUser.hpp"

namespace winapi {

namespace {

// Null becomes an empty name. A class look-up for it finds nothing, as RegisterClassW refuses
// empty names.
std::u16string textOf(LPCWSTR text) { return text == nullptr ? std::u16string() : std::u16string(text); }

// Folds A to Z alone, so letters outside ASCII must match exactly.
char16_t foldCase(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

HWND handleOf(uintptr_t value) { return reinterpret_cast<HWND>(value); }

// The window whose user data the call reaches; null, with the last error set, for an unknown
// window or an index other than GWLP_USERDATA. With the state's lock held.
WindowRecord* userDataOwner(UserState& state, HWND window, int index) {
    WindowRecord* record = state.window(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    } else if (index != GWLP_USERDATA) {
        SetLastError(ERROR_INVALID_INDEX);
        record = nullptr;
    }
    return record;
}

}  // namespace

UserState& UserState::instance() {
    static UserState* state = new UserState;  // outlives every static that closes windows
    return *state;
}

// The pointer leads into the map: it survives the adding and removal of other windows but not the
// erasure of its own. Callers use it with the lock held.
WindowRecord* UserState::window(HWND handle) {
    auto found = windows.find(reinterpret_cast<uintptr_t>(handle));
    return found == windows.end() ? nullptr : &found->second;
}

// Called with the lock held. A queue with pending messages stays even if its thread owns no
// window.
void UserState::dropIdleQueues() {
    std::erase_if(queues, [&](const auto& entry) {
        const std::thread::id thread = entry.first;
        const ThreadQueue& queue = entry.second;
        const bool ownsWindow = std::any_of(windows.begin(), windows.end(),
                                            [thread](const auto& window) { return window.second.owner == thread; });
        return !ownsWindow && queue.sent.empty() && queue.posted.empty();
    });
}

bool sameClassName(std::u16string_view a, std::u16string_view b) {
    // The size test comes first because std::equal reads as many characters from `b` as `a` has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return foldCase(x) == foldCase(y); });
}

void refuseWindowCreation(bool refuse) {
    UserState& state = UserState::instance();
    std::lock_guard lock(state.mutex);
    // Stays in force until called again with false. Existing windows are not touched.
    state.refuseWindows = refuse;
}

}  // namespace winapi

using winapi::UserState;

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr ||
        windowClass->lpszClassName[0] == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UserState& state = UserState::instance();
    std::lock_guard lock(state.mutex);
    // The name is copied, so the caller's string need not outlive the call.
    const std::u16string name = windowClass->lpszClassName;
    for (const winapi::WindowClass& existing : state.classes) {
        if (winapi::sameClassName(existing.name, name)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    // The first class gets 0xC000 and the next 0xC001; unregistering a class does not hand its
    // atom back.
    const ATOM atom = state.nextAtom++;
    state.classes.push_back({name, windowClass->lpfnWndProc, atom});
    return atom;
}

// The instance is ignored: a class is found by its name alone, whoever registered it.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    UserState& state = UserState::instance();
    std::lock_guard lock(state.mutex);
    const std::u16string name = winapi::textOf(className);
    auto found = std::find_if(state.classes.begin(), state.classes.end(), [&](const winapi::WindowClass& existing) {
        return winapi::sameClassName(existing.name, name);
    });
    if (found == state.classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows remember their class by name, so the test compares names with the same case folding
    // as the look-up above.
    if (std::any_of(state.windows.begin(), state.windows.end(),
                    [&](const auto& window) { return winapi::sameClassName(window.second.className, name); })) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    state.classes.erase(found);
    return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    UserState& state = UserState::instance();
    HWND window = nullptr;
    WNDPROC procedure = nullptr;
    {
        // The lock covers the checks and the bookkeeping, and is released before the procedure
        // sees WM_CREATE, so that the procedure can call other window functions.
        std::lock_guard lock(state.mutex);
        if (parent != HWND_MESSAGE) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return nullptr;
        }
        if (state.refuseWindows) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        const std::u16string name = winapi::textOf(className);
        auto found = std::find_if(state.classes.begin(), state.classes.end(),
                                  [&](const winapi::WindowClass& c) { return winapi::sameClassName(c.name, name); });
        if (found == state.classes.end()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        procedure = found->procedure;
        // Handles run 0x10010, 0x10012 and so on. They are not reused, and their growth is what
        // keeps the map in creation order for FindWindowExW.
        const uintptr_t value = state.nextWindow;
        state.nextWindow += 2;
        // The record takes the class name as registered, not as the caller spelled it. It is
        // stored before WM_CREATE, so the procedure can already use the handle, for instance to
        // set its user data.
        state.windows[value] = {found->name, winapi::textOf(windowName), procedure, 0, std::this_thread::get_id()};
        // Leaves an existing queue and its messages alone; a queue is made just for the thread's
        // first window.
        state.queues.try_emplace(std::this_thread::get_id());
        window = winapi::handleOf(value);
    }
    // Lives on this call's stack, so the LPARAM of WM_CREATE must not be kept after the procedure
    // returns. The names in it are the caller's own pointers.
    CREATESTRUCTW create{.lpCreateParams = param,
                         .hInstance = instance,
                         .hMenu = menu,
                         .hwndParent = parent,
                         .cy = height,
                         .cx = width,
                         .y = y,
                         .x = x,
                         .style = static_cast<LONG>(style),
                         .lpszName = windowName,
                         .lpszClass = className,
                         .dwExStyle = exStyle};
    // A refusal goes through DestroyWindow, so the procedure also receives WM_DESTROY and
    // WM_NCDESTROY for a window whose creation failed. The last error is set afterwards, so that
    // it replaces anything set during the teardown.
    if (procedure(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return window;
}

BOOL DestroyWindow(HWND window) {
    UserState& state = UserState::instance();
    WNDPROC procedure = nullptr;
    {
        // Checks under the lock and copies the procedure, then lets the lock go for the two calls
        // that follow.
        std::lock_guard lock(state.mutex);
        const winapi::WindowRecord* record = state.window(window);
        if (record == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (record->owner != std::this_thread::get_id()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        procedure = record->procedure;
    }
    // The window is still in the map during both messages, so the procedure can read its user data
    // and free what it points to.
    procedure(window, WM_DESTROY, 0, 0);
    procedure(window, WM_NCDESTROY, 0, 0);
    std::lock_guard lock(state.mutex);
    // Erases by handle, as a record pointer taken before the procedure ran might no longer be
    // valid.
    state.windows.erase(reinterpret_cast<uintptr_t>(window));
    // Only the owner gets this far, so the current thread's queue is the one that holds the
    // window's messages. Dropping a sent message also releases its hold on the storage behind
    // LPARAM.
    if (auto queue = state.queues.find(std::this_thread::get_id()); queue != state.queues.end()) {
        std::erase_if(queue->second.sent, [&](const winapi::SentMessage& m) { return m.window == window; });
        std::erase_if(queue->second.posted, [&](const MSG& m) { return m.hwnd == window; });
    }
    // Comes after the erasures: until then the window and its messages would keep this thread's
    // queue from counting as idle.
    state.dropIdleQueues();
    return TRUE;
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
    if (parent != HWND_MESSAGE) {
        return nullptr;
    }
    UserState& state = UserState::instance();
    std::lock_guard lock(state.mutex);
    // Starts at the first handle above `childAfter`, which need not exist any more. With windows
    // 0x10010 and 0x10012, passing 0x10010 starts at 0x10012, so feeding each result back in
    // visits the matches in turn.
    auto it = childAfter == nullptr ? state.windows.begin()
                                    : state.windows.upper_bound(reinterpret_cast<uintptr_t>(childAfter));
    for (; it != state.windows.end(); ++it) {
        const winapi::WindowRecord& record = it->second;
        // Class names are compared without regard to ASCII case, window names exactly.
        if ((className == nullptr || winapi::sameClassName(record.className, className)) &&
            (windowName == nullptr || record.name == windowName)) {
            return winapi::handleOf(it->first);
        }
    }
    return nullptr;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    UserState& state = UserState::instance();
    std::lock_guard lock(state.mutex);
    winapi::WindowRecord* record = winapi::userDataOwner(state, window, index);
    // Returns the previous value. A result of 0 may mean failure or a previous value of 0, and the
    // last error is set just on failure and not cleared on success.
    return record == nullptr ? 0 : std::exchange(record->userData, value);
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    UserState& state = UserState::instance();
    std::lock_guard lock(state.mutex);
    const winapi::WindowRecord* record = winapi::userDataOwner(state, window, index);
    // Here too 0 is both a possible value and the failure result; a new window starts with 0.
    return record == nullptr ? 0 : record->userData;
}

// Answers 0 to everything. For WM_CREATE that lets the creation go on, since only -1 refuses it.
LRESULT DefWindowProcW(HWND, UINT, WPARAM, LPARAM) { return 0; }
