// The device's version record (structured data 1000) and the texts the library takes from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace libkxsensor {

inline constexpr uint32_t kVersionRecordSize = 164;

using VersionRecord = std::array<uint8_t, kVersionRecordSize>;

struct DeviceVersions {
    std::string name;
    std::string firmwareVersion;
    std::string serialNumber;
};

// Each text ends at its first NUL byte or at the end of its field.
DeviceVersions versionsOf(const VersionRecord& record);

// The word at offset 96; the Quilo family's firmware sets it to 1 when it converts disparity itself.
uint32_t versionRecordFlag(const VersionRecord& record);

}  // namespace libkxsensor
