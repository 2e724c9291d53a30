// Stand-in MFStartup and MFShutdown, and the wait for reader workers that were let go.
#include "platform/winapi/mf/MfApi.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/mf/MfErrors.hpp"

namespace {

std::mutex startMutex;
unsigned startCount = 0;

// Never destroyed: a worker let go may still be inside them while the process ends.
std::mutex& workersMutex = *new std::mutex;
std::condition_variable& workerEnded = *new std::condition_variable;
unsigned workersLetGo = 0;
thread_local bool letGo = false;  // this thread is a worker that was let go

constexpr auto kWorkerWait = std::chrono::seconds(5);

void waitForWorkersLetGo() {
    std::unique_lock lock(workersMutex);
    const unsigned self = letGo ? 1 : 0;
    workerEnded.wait_for(lock, kWorkerWait, [self] { return workersLetGo <= self; });
}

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
    std::unique_lock lock(startMutex);
    if (startCount == 0) {
        return MF_E_PLATFORM_NOT_INITIALIZED;
    }
    --startCount;
    lock.unlock();
    waitForWorkersLetGo();
    return S_OK;
}

namespace winapi {

bool mediaFoundationStarted() {
    std::lock_guard lock(startMutex);
    return startCount > 0;
}

void letWorkerGo(std::thread& self) {
    {
        std::lock_guard lock(workersMutex);
        ++workersLetGo;
    }
    letGo = true;
    self.detach();
}

void workerEnds() {
    if (!letGo) {
        return;
    }
    std::lock_guard lock(workersMutex);
    --workersLetGo;
    workerEnded.notify_all();
}

}  // namespace winapi
