#pragma once

// What a camera's depth processor keeps for the command protocol: the state a protocol engine
// starts from.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kxemu {

struct PropertyValue {
    int32_t current = 0;
    int32_t min = 0;
    int32_t max = 0;
    int32_t step = 1;
    int32_t def = 0;
};

struct CommandState {
    std::map<uint32_t, PropertyValue> properties;
    std::map<uint32_t, std::vector<uint8_t>> structuredData;  // by data id; 1037 is the device clock
    std::map<uint32_t, uint32_t> ahbRegisters;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> i2cRegisters;  // by (module id, register)
};

inline constexpr uint32_t kVersionRecordId = 1000;
inline constexpr uint32_t kDeviceTimeId = 1037;
inline constexpr size_t kVersionRecordSize = 164;

// The version record (structured data 1000): firmware version at 0, serial at 80 (16-byte
// fields), a flag at 96, the device name at 100 (64 bytes); texts are cut to leave a NUL.
std::vector<uint8_t> versionRecord(const std::string& firmwareVersion, const std::string& serial,
                                   const std::string& deviceName, uint32_t flag = 0);

// The state every ready description starts with: its version record and a few properties.
CommandState defaultCommandState(const std::string& deviceName, const std::string& serial);

}  // namespace kxemu
