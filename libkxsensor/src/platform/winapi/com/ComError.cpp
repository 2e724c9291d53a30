// The message text of a COM result code, with a fallback for unknown codes.
#include "platform/winapi/com/ComError.hpp"

#include <cstdio>

#include "platform/winapi/base/MessageTable.hpp"
#include "platform/winapi/base/StringApi.hpp"

namespace {

std::string fallbackMessage(HRESULT code) {
    const auto value = static_cast<uint32_t>(code);
    char text[40];
    if (value >= 0x80040200u && value <= 0x8004FFFFu && (value & 0xFFFFu) != 0x0200u) {
        std::snprintf(text, sizeof text, "IDispatch error #%u", (value & 0xFFFFu) - 0x200u);
    } else {
        std::snprintf(text, sizeof text, "Unknown error 0x%X", value);
    }
    return text;
}

}  // namespace

ComError::ComError(HRESULT code) {
    std::string text;
    if (auto message = winapi::systemMessage(static_cast<DWORD>(code))) {
        text = *message;
        if (text.ends_with("\r\n")) {
            text.resize(text.size() - 2);
        }
    } else {
        text = fallbackMessage(code);
    }
    message_ = winapi::toUtf16(text);
}
