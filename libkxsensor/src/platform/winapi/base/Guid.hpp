#pragma once

// GUIDs in Windows memory layout: Data1 to Data3 little-endian, Data4 as bytes, so the first four
// bytes in memory are Data1's low byte first.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;

constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) {
            return false;
        }
    }
    return true;
}

inline constexpr GUID GUID_NULL{};

namespace winapi {

namespace detail {
constexpr uint32_t hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<uint32_t>(c - 'A' + 10);
    throw std::invalid_argument("not a hexadecimal digit");
}
constexpr uint32_t hexField(std::string_view text, size_t at, size_t digits) {
    uint32_t value = 0;
    for (size_t i = 0; i < digits; ++i) {
        value = value << 4 | hexDigit(text[at + i]);
    }
    return value;
}
}  // namespace detail

// A GUID from its text "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", checked at compile time.
consteval GUID guid(std::string_view text) {
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
        throw std::invalid_argument("malformed GUID text");
    }
    GUID result{};
    result.Data1 = detail::hexField(text, 0, 8);
    result.Data2 = static_cast<uint16_t>(detail::hexField(text, 9, 4));
    result.Data3 = static_cast<uint16_t>(detail::hexField(text, 14, 4));
    const size_t byteAt[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        result.Data4[i] = static_cast<uint8_t>(detail::hexField(text, byteAt[i], 2));
    }
    return result;
}

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in lower case, as device paths carry it.
std::string guidText(const GUID& guid);

// Strict weak order, for GUID-keyed maps.
struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const;
};

}  // namespace winapi
