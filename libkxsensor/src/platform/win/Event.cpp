// Set, wait and reset of the Windows events that the platform owns.
#include "platform/win/Event.hpp"

#include "platform/winapi/base/Handles.hpp"
#include "platform/winapi/base/SyncApi.hpp"

namespace libkxsensor::pal {

event_base::~event_base() {
    if (handle_ != nullptr) {
        CloseHandle(handle_);
    }
}

bool event_base::set() {
    if (handle_ == nullptr) {
        return false;
    }
    SetEvent(handle_);
    return true;
}

bool event_base::wait(uint32_t milliseconds) {
    // Only WAIT_OBJECT_0 counts as signalled; a time-out and a failed wait both give false.
    return handle_ != nullptr && WaitForSingleObject(handle_, milliseconds) == WAIT_OBJECT_0;
}

bool event_base::reset() { return handle_ != nullptr && ResetEvent(handle_) != FALSE; }

// The first FALSE picks the auto-reset kind, the second an unsignalled start, so a wait before any
// set() runs into its time-out.
manual_reset_event::manual_reset_event() : event_base(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

}  // namespace libkxsensor::pal
