#pragma once

// Conversion between UTF-16 and multi-byte text. The stand-in's ANSI code page is UTF-8, so
// CP_ACP and CP_UTF8 convert alike.

#include <string>
#include <string_view>

#include "platform/winapi/base/WinTypes.hpp"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;

// A length of -1 converts up to and including the terminating zero. With no output size the
// result is the size needed; otherwise the units written, or 0 when they do not fit.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR output, int outputSize,
                        LPCCH defaultChar, LPBOOL usedDefaultChar);
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH text, int length, LPWSTR output, int outputSize);

namespace winapi {

// Unpaired surrogates and invalid UTF-8 become U+FFFD, as the system converts without the
// ERR_INVALID_CHARS flags.
std::string toUtf8(std::u16string_view text);
std::u16string toUtf16(std::string_view text);

}  // namespace winapi
