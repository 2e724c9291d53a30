#pragma once

// Opening devices by name and sending them I/O controls. Two kinds of device open: host
// controllers ("\\.\HCD<n>") and hubs ("\\.\" and the hub's name); names compare without
// regard to case. I/O is synchronous only.

#include "platform/winapi/base/Security.hpp"
#include "platform/winapi/base/WinTypes.hpp"

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
inline constexpr DWORD OPEN_EXISTING = 3;

struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND for a name no device answers to.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);

// The USB controls of UsbIoctl.hpp. A buffer smaller than a control's fixed record fails with
// ERROR_INSUFFICIENT_BUFFER; a connection index that is no port of the hub with
// ERROR_INVALID_PARAMETER; a device that went away with ERROR_DEVICE_NOT_CONNECTED.
BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID input, DWORD inputSize, LPVOID output, DWORD outputSize,
                     LPDWORD bytesReturned, LPOVERLAPPED overlapped);
