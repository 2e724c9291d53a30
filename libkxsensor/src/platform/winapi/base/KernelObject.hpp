#pragma once

// The stand-in's table of kernel-object handles. Every handle names one shared object; closing
// the last handle of an object destroys it. Handle values are never reused, so a stale handle
// is refused rather than reaching another object.

#include <memory>

#include "platform/winapi/base/WinTypes.hpp"

namespace winapi {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

// An object a wait function can wait on.
class Waitable : public KernelObject {
public:
    // True when signalled within the time-out (INFINITE waits for ever).
    virtual bool wait(DWORD milliseconds) = 0;
};

HANDLE openHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> handleObject(HANDLE handle);

// The object of a handle when it is of type T, else null with ERROR_INVALID_HANDLE as last error.
template <typename T>
std::shared_ptr<T> handleObjectAs(HANDLE handle);

void setInvalidHandleError();

template <typename T>
std::shared_ptr<T> handleObjectAs(HANDLE handle) {
    auto object = std::dynamic_pointer_cast<T>(handleObject(handle));
    if (!object) {
        setInvalidHandleError();
    }
    return object;
}

}  // namespace winapi
