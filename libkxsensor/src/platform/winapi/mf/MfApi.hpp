#pragma once

// Starting and stopping Media Foundation. Start-ups are counted; while the count is 0 the
// Media Foundation functions that make objects fail with MF_E_PLATFORM_NOT_INITIALIZED.

#include <thread>

#include "platform/winapi/base/WinTypes.hpp"

inline constexpr ULONG MF_VERSION = 0x00020070;
inline constexpr DWORD MFSTARTUP_NOSOCKET = 0x1;
inline constexpr DWORD MFSTARTUP_LITE = MFSTARTUP_NOSOCKET;
inline constexpr DWORD MFSTARTUP_FULL = 0;

HRESULT MFStartup(ULONG version, DWORD flags = MFSTARTUP_FULL);
// Fails with MF_E_PLATFORM_NOT_INITIALIZED when there is no start-up to balance. Waits (at most
// five seconds) for worker threads that were let go to end, so that none is still running when
// the process that stopped Media Foundation ends.
HRESULT MFShutdown();

namespace winapi {

bool mediaFoundationStarted();

// A worker that ends itself from inside one of its own callbacks cannot be joined: it is let go
// here, on its own thread, and calls workerEnds() as the last thing it does.
void letWorkerGo(std::thread& self);
// Called by every worker at its end; counts only for a worker that was let go.
void workerEnds();

}  // namespace winapi
