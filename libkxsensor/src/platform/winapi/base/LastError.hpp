#pragma once

// The calling thread's last-error code.

#include "platform/winapi/base/WinTypes.hpp"

DWORD GetLastError();
void SetLastError(DWORD code);
