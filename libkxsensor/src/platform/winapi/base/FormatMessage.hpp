#pragma once

// Message texts from the system's message table (base/MessageTable.hpp).

#include <cstdarg>

#include "platform/winapi/base/WinTypes.hpp"

inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// Only FORMAT_MESSAGE_FROM_SYSTEM is a source here. With FORMAT_MESSAGE_ALLOCATE_BUFFER,
// `buffer` is the address of a pointer that receives a LocalAlloc'ed text (free it with
// LocalFree). Returns the characters stored without the terminating zero; 0 with the last error
// ERROR_MR_MID_NOT_FOUND when the table has no text for the id.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                     va_list* arguments);
