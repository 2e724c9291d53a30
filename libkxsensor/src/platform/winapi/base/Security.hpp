#pragma once

// Security descriptors from their text form (SDDL), and the attributes that carry one.

#include "platform/winapi/base/WinTypes.hpp"

using PSECURITY_DESCRIPTOR = void*;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

inline constexpr DWORD SDDL_REVISION_1 = 1;

// The descriptor is LocalAlloc'ed; free it with LocalFree.
BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                          PSECURITY_DESCRIPTOR* descriptor, PULONG descriptorSize);

namespace winapi {

// True for attributes an object may be created with: none, or ones whose descriptor (if any)
// came from the conversion above.
bool validSecurityAttributes(const SECURITY_ATTRIBUTES* attributes);

}  // namespace winapi
