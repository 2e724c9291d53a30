// Stand-in events: creation, set, reset and the wait on any waitable handle.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/Handles.hpp"
#include "platform/winapi/base/KernelObject.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/base/SyncApi.hpp"

namespace winapi {

namespace {

class Event : public Waitable {
public:
    Event(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

    void set() {
        {
            std::lock_guard lock(mutex_);
            signalled_ = true;
        }
        if (manualReset_) {
            changed_.notify_all();
        } else {
            changed_.notify_one();
        }
    }

    void reset() {
        std::lock_guard lock(mutex_);
        signalled_ = false;
    }

    bool wait(DWORD milliseconds) override {
        std::unique_lock lock(mutex_);
        auto isSignalled = [this] { return signalled_; };
        if (milliseconds == INFINITE) {
            changed_.wait(lock, isSignalled);
        } else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), isSignalled)) {
            return false;
        }
        if (!manualReset_) {
            signalled_ = false;
        }
        return true;
    }

private:
    const bool manualReset_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_;
};

}  // namespace

}  // namespace winapi

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    if (!winapi::validSecurityAttributes(attributes)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return nullptr;
    }
    if (name != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return winapi::openHandle(std::make_shared<winapi::Event>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE handle) {
    auto event = winapi::handleObjectAs<winapi::Event>(handle);
    if (!event) {
        return FALSE;
    }
    event->set();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
    auto event = winapi::handleObjectAs<winapi::Event>(handle);
    if (!event) {
        return FALSE;
    }
    event->reset();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    auto object = winapi::handleObjectAs<winapi::Waitable>(handle);
    if (!object) {
        return WAIT_FAILED;
    }
    return object->wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}
