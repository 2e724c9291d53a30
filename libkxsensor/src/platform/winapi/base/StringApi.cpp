// Stand-in UTF-8 and UTF-16 conversions, WideCharToMultiByte and MultiByteToWideChar.
#include "platform/winapi/base/StringApi.hpp"

#include <optional>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/LastError.hpp"

namespace winapi {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 | c >> 10);
        out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
}

// Decodes; nullopt when strict and the text holds an invalid unit.
std::optional<std::string> utf16ToUtf8(std::u16string_view text, bool strict) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            if (strict) {
                return std::nullopt;
            }
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::optional<std::u16string> utf8ToUtf16(std::string_view text, bool strict) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80             ? 1
                        : (lead & 0xE0) == 0xC0 ? 2
                        : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4
                                                : 0;
        char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && c >= smallest[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (!valid) {
            if (strict) {
                return std::nullopt;
            }
            appendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        appendUtf16(out, c);
        i += length;
    }
    return out;
}

template <typename Char>
std::basic_string_view<Char> inputText(const Char* text, int length) {
    if (length == -1) {
        return std::basic_string_view<Char>(text, std::char_traits<Char>::length(text) + 1);
    }
    return std::basic_string_view<Char>(text, static_cast<size_t>(length));
}

// Shared tail of both conversions: report the size, or copy when it fits.
template <typename Char>
int deliver(const std::basic_string<Char>& converted, Char* output, int outputSize) {
    const int needed = static_cast<int>(converted.size());
    if (outputSize == 0) {
        return needed;
    }
    if (needed > outputSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    converted.copy(output, converted.size());
    return needed;
}

bool validRequest(UINT codePage, const void* text, int length, const void* output, int outputSize) {
    if (codePage != CP_UTF8 && codePage != CP_ACP) {
        return false;
    }
    if (text == nullptr || length == 0 || length < -1 || outputSize < 0) {
        return false;
    }
    return outputSize == 0 || output != nullptr;
}

}  // namespace

std::string toUtf8(std::u16string_view text) { return *utf16ToUtf8(text, false); }

std::u16string toUtf16(std::string_view text) { return *utf8ToUtf16(text, false); }

}  // namespace winapi

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR output, int outputSize,
                        LPCCH defaultChar, LPBOOL usedDefaultChar) {
    if (!winapi::validRequest(codePage, text, length, output, outputSize) || defaultChar != nullptr ||
        usedDefaultChar != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((flags & ~WC_ERR_INVALID_CHARS) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    auto converted = winapi::utf16ToUtf8(winapi::inputText(text, length), (flags & WC_ERR_INVALID_CHARS) != 0);
    if (!converted) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return winapi::deliver(*converted, output, outputSize);
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH text, int length, LPWSTR output, int outputSize) {
    if (!winapi::validRequest(codePage, text, length, output, outputSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((flags & ~MB_ERR_INVALID_CHARS) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    auto converted = winapi::utf8ToUtf16(winapi::inputText(text, length), (flags & MB_ERR_INVALID_CHARS) != 0);
    if (!converted) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return winapi::deliver(*converted, output, outputSize);
}
