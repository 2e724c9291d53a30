// The per-thread last error of the stand-in.
#include "platform/winapi/base/LastError.hpp"

namespace {
thread_local DWORD lastError = 0;
}

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD code) { lastError = code; }
