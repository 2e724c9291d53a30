#pragma once

// Owners of one Windows event each: the base and the self-resetting kind.

#include <cstdint>

#include "platform/winapi/base/WinTypes.hpp"

namespace libkxsensor::pal {

// Owns one event. Every operation returns false when the event could not be created.
class event_base {
public:
    virtual ~event_base();
    event_base(const event_base&) = delete;
    event_base& operator=(const event_base&) = delete;

    virtual bool set();
    // True only when the event was signalled within the time-out.
    virtual bool wait(uint32_t milliseconds);
    // Clears a signal that no wait has consumed; whether the system reported success.
    bool reset();

protected:
    explicit event_base(HANDLE handle) : handle_(handle) {}

private:
    HANDLE handle_;
};

// Despite its name the event resets itself: a successful wait consumes the signal.
class manual_reset_event : public event_base {
public:
    manual_reset_event();
};

}  // namespace libkxsensor::pal
