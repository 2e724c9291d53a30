// Stand-in security descriptors from their text form, and the checks of security attributes.
#include "platform/winapi/base/Security.hpp"

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/base/LocalMemory.hpp"

namespace winapi {

namespace {

// Objects are not access-checked here; a descriptor only keeps its text.
struct SecurityDescriptor {
    static constexpr uint32_t kMagic = 0x53444331;  // "SDC1"
    uint32_t magic;
    uint32_t length;
    WCHAR text[1];
};

// The descriptor text starts with one of the four section tags.
bool plausibleText(std::u16string_view text) {
    return text.size() >= 2 && text[1] == u':' &&
           (text[0] == u'O' || text[0] == u'G' || text[0] == u'D' || text[0] == u'S');
}

}  // namespace

bool validSecurityAttributes(const SECURITY_ATTRIBUTES* attributes) {
    if (attributes == nullptr) {
        return true;
    }
    if (attributes->nLength != sizeof(SECURITY_ATTRIBUTES)) {
        return false;
    }
    const auto* descriptor = static_cast<const SecurityDescriptor*>(attributes->lpSecurityDescriptor);
    return descriptor == nullptr || descriptor->magic == SecurityDescriptor::kMagic;
}

}  // namespace winapi

BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                          PSECURITY_DESCRIPTOR* descriptor, PULONG descriptorSize) {
    if (text == nullptr || descriptor == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (revision != SDDL_REVISION_1) {
        SetLastError(ERROR_UNKNOWN_REVISION);
        return FALSE;
    }
    const std::u16string_view sddl(text);
    if (!winapi::plausibleText(sddl)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    using winapi::SecurityDescriptor;
    const size_t bytes = offsetof(SecurityDescriptor, text) + (sddl.size() + 1) * sizeof(WCHAR);
    auto* result = static_cast<SecurityDescriptor*>(LocalAlloc(LMEM_ZEROINIT, bytes));
    if (result == nullptr) {
        return FALSE;
    }
    result->magic = SecurityDescriptor::kMagic;
    result->length = static_cast<uint32_t>(sddl.size());
    std::memcpy(result->text, sddl.data(), sddl.size() * sizeof(WCHAR));
    *descriptor = result;
    if (descriptorSize != nullptr) {
        *descriptorSize = static_cast<ULONG>(bytes);
    }
    return TRUE;
}
