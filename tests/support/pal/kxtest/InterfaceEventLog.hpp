#pragma once

// Records the device-interface notifications that the stand-in broadcasts.

#include <string>
#include <vector>

#include "platform/winapi/base/Guid.hpp"
#include "platform/winapi/base/WinTypes.hpp"

namespace kxtest {

struct InterfaceEvent {
    bool arrival = false;
    GUID interfaceClass{};
    std::string name;
};

// A message-only window on the constructing thread, registered for the device interfaces of
// every class: what the device host announces, in order. Use it on that thread only.
class InterfaceEventLog {
public:
    InterfaceEventLog();
    ~InterfaceEventLog();
    InterfaceEventLog(const InterfaceEventLog&) = delete;
    InterfaceEventLog& operator=(const InterfaceEventLog&) = delete;

    // The events announced since the last call.
    std::vector<InterfaceEvent> take();

private:
    std::vector<InterfaceEvent> events_;  // filled by the window procedure
    HWND window_ = nullptr;
    void* registration_ = nullptr;
};

}  // namespace kxtest
