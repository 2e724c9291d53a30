// Stand-in named mutexes: a namespace of names, CreateMutexW and OpenMutexW.
#include <map>
#include <mutex>
#include <string>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/Handles.hpp"
#include "platform/winapi/base/KernelObject.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/base/SyncApi.hpp"

namespace winapi {

namespace {

class Mutex : public KernelObject {};

// Named mutexes by name; an entry expires with the last handle of its mutex.
class MutexNamespace {
public:
    // The mutex of the name and whether it existed before.
    std::pair<std::shared_ptr<Mutex>, bool> createOrOpen(const std::u16string& name) {
        std::lock_guard lock(mutex_);
        if (auto existing = find(name)) {
            return {existing, true};
        }
        auto created = std::make_shared<Mutex>();
        mutexes_[name] = created;
        return {created, false};
    }

    std::shared_ptr<Mutex> open(const std::u16string& name) {
        std::lock_guard lock(mutex_);
        return find(name);
    }

private:
    std::shared_ptr<Mutex> find(const std::u16string& name) {
        auto found = mutexes_.find(name);
        if (found == mutexes_.end()) {
            return nullptr;
        }
        auto mutex = found->second.lock();
        if (!mutex) {
            mutexes_.erase(found);
        }
        return mutex;
    }

    std::mutex mutex_;
    std::map<std::u16string, std::weak_ptr<Mutex>> mutexes_;
};

MutexNamespace& names() {
    static MutexNamespace* instance = new MutexNamespace;  // outlives every static holding a handle
    return *instance;
}

bool validName(LPCWSTR name) {
    if (std::char_traits<WCHAR>::length(name) > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    return true;
}

}  // namespace

}  // namespace winapi

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name) {
    if (!winapi::validSecurityAttributes(attributes)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return nullptr;
    }
    if (initialOwner != FALSE) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (name == nullptr) {
        SetLastError(ERROR_SUCCESS);
        return winapi::openHandle(std::make_shared<winapi::Mutex>());
    }
    if (!winapi::validName(name)) {
        return nullptr;
    }
    auto [mutex, existed] = winapi::names().createOrOpen(name);
    HANDLE handle = winapi::openHandle(std::move(mutex));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

HANDLE OpenMutexW(DWORD /*desiredAccess*/, BOOL /*inheritHandle*/, LPCWSTR name) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!winapi::validName(name)) {
        return nullptr;
    }
    auto mutex = winapi::names().open(name);
    if (!mutex) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    HANDLE handle = winapi::openHandle(std::move(mutex));
    SetLastError(ERROR_SUCCESS);
    return handle;
}
