#pragma once

// The system-wide mutex held open for each UVC device of a camera.

#include <cstdint>
#include <string>

#include "platform/winapi/base/WinTypes.hpp"

namespace libkxsensor::pal {

// The system-wide mutex "Global\DUDUD_DLL_WINUSB_MUTEX<id>", held open while the object lives
// so that every process sees the interface as in use. Nothing waits on or owns it.
class namedMutex {
public:
    // Creates the mutex, or opens it when it exists; raises std::runtime_error on failure.
    namedMutex(const std::string& id, uint32_t timeoutMilliseconds);
    ~namedMutex();
    namedMutex(const namedMutex&) = delete;
    namedMutex& operator=(const namedMutex&) = delete;

private:
    [[maybe_unused]] uint32_t timeout_;  // kept as given; nothing waits on the mutex
    HANDLE handle_ = nullptr;
};

}  // namespace libkxsensor::pal
