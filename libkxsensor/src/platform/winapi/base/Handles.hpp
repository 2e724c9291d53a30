#pragma once

// Handles of kernel objects (events, mutexes, opened devices).

#include "platform/winapi/base/WinTypes.hpp"

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

BOOL CloseHandle(HANDLE handle);
