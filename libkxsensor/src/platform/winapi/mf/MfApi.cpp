#include "platform/winapi/mf/MfApi.hpp"

#include <mutex>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/mf/MfErrors.hpp"

namespace {

std::mutex startMutex;
unsigned startCount = 0;

}  // namespace

HRESULT MFStartup(ULONG version, DWORD flags) {
    if (version != MF_VERSION) {
        return MF_E_BAD_STARTUP_VERSION;
    }
    if ((flags & ~MFSTARTUP_NOSOCKET) != 0) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(startMutex);
    ++startCount;
    return S_OK;
}

HRESULT MFShutdown() {
    std::lock_guard lock(startMutex);
    if (startCount == 0) {
        return MF_E_PLATFORM_NOT_INITIALIZED;
    }
    --startCount;
    return S_OK;
}

namespace winapi {

bool mediaFoundationStarted() {
    std::lock_guard lock(startMutex);
    return startCount > 0;
}

}  // namespace winapi
