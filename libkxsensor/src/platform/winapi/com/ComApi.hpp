#pragma once

// COM initialisation per thread and the task allocator.

#include "platform/winapi/base/WinTypes.hpp"

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

// S_OK for the thread's first initialisation, S_FALSE for a further one of the same model,
// RPC_E_CHANGED_MODE for another model. Each success is balanced by one CoUninitialize.
HRESULT CoInitializeEx(LPVOID reserved, DWORD model);
void CoUninitialize();

LPVOID CoTaskMemAlloc(SIZE_T bytes);
void CoTaskMemFree(LPVOID memory);
