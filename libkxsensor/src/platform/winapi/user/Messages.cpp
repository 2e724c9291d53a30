// Stand-in window messages: PeekMessageW, DispatchMessageW, PostMessageW and sent messages.
#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/user/UserState.hpp"
#include "platform/winapi/user/WinUser.hpp"

namespace winapi {

namespace {

// Milliseconds of a steady clock cut to 32 bits, so the value wraps to 0 after about 49.7 days.
DWORD tickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// The next message sent to a window of this thread, with its window's procedure.
std::optional<std::pair<SentMessage, WNDPROC>> nextSentMessage() {
    UserState& state = UserState::instance();
    std::lock_guard lock(state.mutex);
    // Looks the queue up without creating one, so a thread that has none simply has no messages.
    auto queue = state.queues.find(std::this_thread::get_id());
    while (queue != state.queues.end() && !queue->second.sent.empty()) {
        SentMessage message = std::move(queue->second.sent.front());
        queue->second.sent.pop_front();
        // A message whose window no longer exists is dropped and the loop tries the next one. The
        // procedure is copied out under the lock, to be called after the lock is released.
        if (const WindowRecord* record = state.window(message.window)) {
            return std::make_pair(std::move(message), record->procedure);
        }
    }
    return std::nullopt;
}

void deliverSentMessages() {
    // Takes one message per turn, so a procedure may destroy windows or cause new messages between
    // turns. `next` keeps the message's storage alive until its procedure has returned.
    while (auto next = nextSentMessage()) {
        const SentMessage& message = next->first;
        next->second(message.window, message.message, message.wParam, message.lParam);
    }
}

bool matches(const MSG& message, HWND window, UINT first, UINT last) {
    // The range 0 to 0 stands for every message; otherwise both ends count. First and last of
    // 0x0219 let through WM_DEVICECHANGE alone.
    const bool anyMessage = first == 0 && last == 0;
    return (window == nullptr || message.hwnd == window) &&
           (anyMessage || (message.message >= first && message.message <= last));
}

}  // namespace

}  // namespace winapi

using winapi::UserState;

BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT removeFlags) {
    if (message == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Runs before the lock is taken, because procedures may call functions that take the same
    // non-recursive mutex. The window and range filters do not apply to sent messages, so these
    // are delivered even when the call then returns FALSE.
    winapi::deliverSentMessages();
    UserState& state = UserState::instance();
    std::lock_guard lock(state.mutex);
    auto queue = state.queues.find(std::this_thread::get_id());
    if (queue == state.queues.end()) {
        return FALSE;
    }
    std::deque<MSG>& posted = queue->second.posted;
    // Picks the oldest match. Posted messages that do not match keep their place in the queue.
    auto found = std::find_if(posted.begin(), posted.end(),
                              [&](const MSG& m) { return winapi::matches(m, window, first, last); });
    if (found == posted.end()) {
        return FALSE;
    }
    *message = *found;
    // Without PM_REMOVE the message stays queued, and the next matching peek returns it again.
    if (removeFlags & PM_REMOVE) {
        posted.erase(found);
    }
    return TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* message) {
    if (message == nullptr || message->hwnd == nullptr) {
        return 0;
    }
    // Copied out under the lock, since the record may change or vanish once the lock is released,
    // and the procedure must be able to call back into these functions.
    WNDPROC procedure = nullptr;
    {
        UserState& state = UserState::instance();
        std::lock_guard lock(state.mutex);
        const winapi::WindowRecord* record = state.window(message->hwnd);
        if (record == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        procedure = record->procedure;
    }
    return procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    UserState& state = UserState::instance();
    std::lock_guard lock(state.mutex);
    const winapi::WindowRecord* record = state.window(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The message goes to the queue of the thread that owns the window, whichever thread posts it,
    // and the call returns before it is handled. The cursor position is filled in as 0, 0.
    state.queues[record->owner].posted.push_back(MSG{window, message, wParam, lParam, winapi::tickCount(), {0, 0}});
    return TRUE;
}
