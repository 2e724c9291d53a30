// The stand-in's handle table: kernel objects behind handles, and CloseHandle.
#include "platform/winapi/base/Handles.hpp"

#include <mutex>
#include <unordered_map>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/KernelObject.hpp"
#include "platform/winapi/base/LastError.hpp"

namespace winapi {

namespace {

struct HandleTable {
    std::mutex mutex;
    uintptr_t next = 4;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
};

HandleTable& table() {
    static HandleTable* instance = new HandleTable;  // outlives every static that closes handles
    return *instance;
}

}  // namespace

HANDLE openHandle(std::shared_ptr<KernelObject> object) {
    HandleTable& handles = table();
    std::lock_guard lock(handles.mutex);
    const uintptr_t value = handles.next;
    handles.next += 4;
    handles.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> handleObject(HANDLE handle) {
    HandleTable& handles = table();
    std::lock_guard lock(handles.mutex);
    auto found = handles.objects.find(reinterpret_cast<uintptr_t>(handle));
    return found == handles.objects.end() ? nullptr : found->second;
}

void setInvalidHandleError() { SetLastError(ERROR_INVALID_HANDLE); }

}  // namespace winapi

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<winapi::KernelObject> released;  // destroyed outside the table's lock
    {
        winapi::HandleTable& handles = winapi::table();
        std::lock_guard lock(handles.mutex);
        auto found = handles.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (found == handles.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        released = std::move(found->second);
        handles.objects.erase(found);
    }
    return TRUE;
}
