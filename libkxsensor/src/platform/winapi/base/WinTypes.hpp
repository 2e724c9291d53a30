#pragma once

// The integer, text and handle types the Windows interfaces are written in. Sizes are those of
// 64-bit Windows: DWORD and ULONG are 32 bits, WCHAR is a UTF-16 unit.

#include <cstddef>
#include <cstdint>
#include <string>

using BYTE = uint8_t;
using UCHAR = uint8_t;
using BOOLEAN = uint8_t;
using WORD = uint16_t;
using USHORT = uint16_t;
using DWORD = uint32_t;
using ULONG = uint32_t;
using UINT = uint32_t;
using UINT32 = uint32_t;
using UINT64 = uint64_t;
using LONG = int32_t;
using LONGLONG = int64_t;
using BOOL = int32_t;
using HRESULT = int32_t;
using ULONG_PTR = uintptr_t;
using SIZE_T = size_t;

using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using PWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using PCWSTR = const WCHAR*;
using LPCWCH = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPCCH = const char*;
using LPBOOL = BOOL*;
using PULONG = ULONG*;
using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using PBYTE = BYTE*;
using LPVOID = void*;
using PVOID = void*;
using LPCVOID = const void*;

using HANDLE = void*;
using HLOCAL = void*;
struct HWND__;
using HWND = HWND__*;

// Other libraries (GLib among them) define these as well, with the same values.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// A Win32 error code as a result code of the Win32 facility (7).
constexpr HRESULT HRESULT_FROM_WIN32(DWORD code) {
    return code == 0 ? 0 : static_cast<HRESULT>((code & 0xFFFFu) | 0x80070000u);
}

inline constexpr WORD LANG_NEUTRAL = 0x00;
inline constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr DWORD MAKELANGID(WORD primary, WORD sub) { return static_cast<DWORD>(sub << 10 | primary); }

inline constexpr ULONG ANYSIZE_ARRAY = 1;
inline constexpr DWORD MAX_PATH = 260;
