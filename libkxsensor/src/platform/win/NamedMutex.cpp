// The per-device system-wide mutex: its name, security descriptor, creation or opening.
#include "platform/win/NamedMutex.hpp"

#include <optional>
#include <stdexcept>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/Handles.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/base/LocalMemory.hpp"
#include "platform/winapi/base/Security.hpp"
#include "platform/winapi/base/StringApi.hpp"
#include "platform/winapi/base/SyncApi.hpp"

namespace libkxsensor::pal {

namespace {

// Full access for everyone and for anonymous logons; medium integrity, no write-up.
constexpr const WCHAR* kSecurityDescriptor = u"D:(A;;GA;;;WD)(A;;GA;;;AN)S:(ML;;NW;;;ME)";
constexpr int kOpenTries = 5;

// The numbers reach the outside: the constructor puts one into its exception text, so Exists reads
// there as error 2.
enum class Outcome { Done = 0, Failed = 1, Exists = 2 };

// The mutex name, with the id widened in the ANSI code page; none when that fails.
std::optional<std::u16string> mutexName(const std::string& id) {
    std::u16string name = u"Global\\DUDUD_DLL_WINUSB_MUTEX";
    // MultiByteToWideChar treats a length of 0 as an error, so an empty id is answered here with
    // the bare prefix.
    if (id.empty()) {
        return name;
    }
    const int idLength = static_cast<int>(id.size());
    // This call only measures. The byte count is passed instead of -1, so no terminating zero is
    // counted and none ends up inside the name.
    const int length = MultiByteToWideChar(CP_ACP, 0, id.data(), idLength, nullptr, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    std::u16string wide(static_cast<size_t>(length), u'\0');
    if (MultiByteToWideChar(CP_ACP, 0, id.data(), idLength, wide.data(), length) != length) {
        return std::nullopt;
    }
    return name + wide;
}

Outcome createMutex(const std::u16string& name, HANDLE& handle) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kSecurityDescriptor, SDDL_REVISION_1, &descriptor,
                                                              nullptr) ||
        descriptor == nullptr) {
        return Outcome::Failed;
    }
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    handle = CreateMutexW(&attributes, FALSE, name.c_str());
    // CreateMutexW also returns a handle for a mutex that already exists; the last error alone
    // tells the two apart. It is read before LocalFree, which may change it.
    const DWORD error = GetLastError();
    LocalFree(descriptor);
    if (handle == nullptr) {
        return Outcome::Failed;
    }
    return error == ERROR_ALREADY_EXISTS ? Outcome::Exists : Outcome::Done;
}

Outcome openMutex(const std::u16string& name, HANDLE& handle) {
    handle = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str());
    const DWORD error = GetLastError();
    if (handle == nullptr) {
        return Outcome::Failed;
    }
    return error == ERROR_ALREADY_EXISTS ? Outcome::Exists : Outcome::Done;
}

}  // namespace

// Each round tries to create first. A new mutex is kept at once; an existing one is opened by
// name, and the opened handle replaces the created one. handle_ is set just before returning, so a
// raised exception leaves nothing for the destructor, which would not run then.
namedMutex::namedMutex(const std::string& id, uint32_t timeoutMilliseconds) : timeout_(timeoutMilliseconds) {
    const std::optional<std::u16string> name = mutexName(id);
    for (int failedOpens = 0;;) {
        HANDLE created = nullptr;
        // A name that could not be built counts as a failed creation, so *name is not read further
        // down.
        const Outcome creation = name ? createMutex(*name, created) : Outcome::Failed;
        if (creation == Outcome::Done) {
            handle_ = created;
            return;
        }
        if (creation == Outcome::Failed) {
            throw std::runtime_error("CreateNamedMutex returned Mutex_TotalFailure");
        }
        // Open while the created handle still holds the mutex, so it cannot vanish in between.
        HANDLE opened = nullptr;
        const Outcome opening = openMutex(*name, opened);
        CloseHandle(created);
        if (opening == Outcome::Done) {
            handle_ = opened;
            return;
        }
        if (opening == Outcome::Exists) {
            CloseHandle(opened);
            throw std::runtime_error("OpenNamedMutex returned error " + std::to_string(static_cast<int>(opening)));
        }
        // A failed open starts again with creation, which may now find the name free. Four
        // failures are retried; the fifth raises.
        if (++failedOpens == kOpenTries) {
            throw std::runtime_error("Open mutex failed!");
        }
    }
}

namedMutex::~namedMutex() {
    if (handle_ != nullptr) {
        CloseHandle(handle_);
    }
}

}  // namespace libkxsensor::pal
