// Stand-in FormatMessageA: the system's message text of an error code.
#include "platform/winapi/base/FormatMessage.hpp"

#include <algorithm>
#include <string_view>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/base/LocalMemory.hpp"
#include "platform/winapi/base/MessageTable.hpp"

namespace {

constexpr DWORD kKnownFlags =
    FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;

}  // namespace

DWORD FormatMessageA(DWORD flags, LPCVOID /*source*/, DWORD messageId, DWORD /*languageId*/, LPSTR buffer, DWORD size,
                     va_list* /*arguments*/) {
    if ((flags & ~kKnownFlags) != 0 || (flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto message = winapi::systemMessage(messageId);
    if (!message) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    const std::string_view text = *message;
    const size_t units = text.size() + 1;
    char* target = buffer;
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        target = static_cast<char*>(LocalAlloc(LMEM_FIXED, std::max<size_t>(units, size)));
        if (target == nullptr) {
            return 0;
        }
        *reinterpret_cast<char**>(buffer) = target;
    } else if (units > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(target, text.size());
    target[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
}
