// GUID text in registry form, and the order that keys GUID maps.
#include "platform/winapi/base/Guid.hpp"

#include <cstdio>
#include <tuple>

namespace winapi {

std::string guidText(const GUID& g) {
    char text[39];
    std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

bool GuidLess::operator()(const GUID& a, const GUID& b) const {
    auto key = [](const GUID& g) {
        uint64_t tail = 0;
        for (uint8_t byte : g.Data4) {
            tail = tail << 8 | byte;
        }
        return std::make_tuple(g.Data1, g.Data2, g.Data3, tail);
    };
    return key(a) < key(b);
}

}  // namespace winapi
