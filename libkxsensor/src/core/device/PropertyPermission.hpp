// The access rights of the entries of a device's property table.
#pragma once

#include <cstdint>
#include <string_view>

namespace libkxsensor {

// A bit set: a get needs the read bit, a set the write bit.
using PropertyPermission = uint32_t;

inline constexpr PropertyPermission kPermissionRead = 1;
inline constexpr PropertyPermission kPermissionWrite = 2;

// "r" read, "w" write, "rw" both; any other text grants nothing.
constexpr PropertyPermission parsePermission(std::string_view text) {
    if (text == "r") {
        return kPermissionRead;
    }
    if (text == "w") {
        return kPermissionWrite;
    }
    if (text == "rw") {
        return kPermissionRead | kPermissionWrite;
    }
    return 0;
}

// One entry of a family's property list: the id and its permission text.
struct PropertyEntry {
    uint32_t id;
    const char* permission;
};

}  // namespace libkxsensor
