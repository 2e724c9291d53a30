#pragma once

// Memory that the system allocates for the caller (message texts, security descriptors).

#include "platform/winapi/base/WinTypes.hpp"

inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// Null for success, as the system returns; a null argument does nothing.
HLOCAL LocalFree(HLOCAL memory);
