#pragma once

// Events and named mutexes. Named objects live in one namespace for the process; names are
// compared exactly (case-sensitive), and a name lives while a handle to its object is open.
// Mutex ownership (waits, ReleaseMutex) is not modelled: a mutex is created unowned and only
// its existence counts.

#include "platform/winapi/base/Security.hpp"
#include "platform/winapi/base/WinTypes.hpp"

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

inline constexpr DWORD SYNCHRONIZE = 0x00100000;
inline constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;

// Unnamed events only; a name is refused with ERROR_NOT_SUPPORTED. An automatic-reset event is
// cleared by the wait that it releases.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Creating an existing name returns a new handle to it and sets the last error to
// ERROR_ALREADY_EXISTS; otherwise the last error is 0. Names longer than MAX_PATH are refused.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
// A successful open sets the last error to 0; an unknown name gives ERROR_FILE_NOT_FOUND.
HANDLE OpenMutexW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
