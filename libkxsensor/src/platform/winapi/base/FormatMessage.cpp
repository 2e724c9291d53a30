#include "platform/winapi/base/FormatMessage.hpp"

#include <algorithm>
#include <string>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/base/LocalMemory.hpp"
#include "platform/winapi/base/MessageTable.hpp"
#include "platform/winapi/base/StringApi.hpp"

namespace {

constexpr DWORD kKnownFlags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;

template <typename Char>
DWORD formatMessage(DWORD flags, DWORD messageId, Char* buffer, DWORD size,
                    std::basic_string<Char> (*convert)(std::string_view)) {
    if ((flags & ~kKnownFlags) != 0 || (flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto message = winapi::systemMessage(messageId);
    if (!message) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    const std::basic_string<Char> text = convert(*message);
    const size_t units = text.size() + 1;
    Char* target = buffer;
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        target = static_cast<Char*>(LocalAlloc(LMEM_FIXED, std::max<size_t>(units, size) * sizeof(Char)));
        if (target == nullptr) {
            return 0;
        }
        *reinterpret_cast<Char**>(buffer) = target;
    } else if (units > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(target, text.size());
    target[text.size()] = Char{};
    return static_cast<DWORD>(text.size());
}

std::string narrowText(std::string_view text) { return std::string(text); }

}  // namespace

DWORD FormatMessageA(DWORD flags, LPCVOID /*source*/, DWORD messageId, DWORD /*languageId*/, LPSTR buffer, DWORD size,
                     va_list* /*arguments*/) {
    return formatMessage<char>(flags, messageId, buffer, size, narrowText);
}

DWORD FormatMessageW(DWORD flags, LPCVOID /*source*/, DWORD messageId, DWORD /*languageId*/, LPWSTR buffer,
                     DWORD size, va_list* /*arguments*/) {
    return formatMessage<char16_t>(flags, messageId, buffer, size, winapi::toUtf16);
}
