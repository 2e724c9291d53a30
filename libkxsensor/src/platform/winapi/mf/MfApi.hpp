#pragma once

// Starting and stopping Media Foundation. Start-ups are counted; while the count is 0 the
// Media Foundation functions that make objects fail with MF_E_PLATFORM_NOT_INITIALIZED.

#include "platform/winapi/base/WinTypes.hpp"

inline constexpr ULONG MF_VERSION = 0x00020070;
inline constexpr DWORD MFSTARTUP_NOSOCKET = 0x1;
inline constexpr DWORD MFSTARTUP_LITE = MFSTARTUP_NOSOCKET;
inline constexpr DWORD MFSTARTUP_FULL = 0;

HRESULT MFStartup(ULONG version, DWORD flags = MFSTARTUP_FULL);
// Fails with MF_E_PLATFORM_NOT_INITIALIZED when there is no start-up to balance.
HRESULT MFShutdown();

namespace winapi {

bool mediaFoundationStarted();

}  // namespace winapi
