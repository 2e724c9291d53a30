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
    std::map<uint32_t, std::vector<uint8_t>> rawData;                // raw-data blocks by id
    // Flash: erased bytes are 0xFF, programming ANDs. While property 0 (write protection)
    // exists and is not 0, erase and program are refused.
    std::vector<uint8_t> flash;
};

inline constexpr uint32_t kVersionRecordId = 1000;
inline constexpr uint32_t kDeviceTimeId = 1037;
inline constexpr size_t kVersionRecordSize = 164;

// The version record (structured data 1000): firmware version at 0, serial at 80 (16-byte
// fields), a flag at 96, the device name at 100 (64 bytes); texts are cut to leave a NUL.
std::vector<uint8_t> versionRecord(const std::string& firmwareVersion, const std::string& serial,
                                   const std::string& deviceName, uint32_t flag = 0);

// Flash layout of the QP2000 chip: a 64 KiB configuration block, and six software-align sets
// inside the 64 KiB block at 0x70000.
inline constexpr size_t kFlashSize = 0x100000;
inline constexpr uint32_t kConfigBlockAddress = 0x10000;
inline constexpr uint32_t kConfigBlockSize = 0x10000;
inline constexpr uint32_t kAlignBlockAddress = 0x70000;
inline constexpr uint32_t kAlignSetSize = 6736;
inline constexpr uint32_t kAlignSetCount = 6;

// Raw-data blocks every ready description holds.
inline constexpr uint32_t kReferenceImageId = 4001;  // 2016 bytes
inline constexpr uint32_t kDepthConfigId = 4008;     // 1001 bytes
inline constexpr uint32_t kEmptyRawDataId = 4015;    // 0 bytes

// Bytes that differ from position to position and from seed to seed.
std::vector<uint8_t> patternBytes(size_t size, uint32_t seed);

// The flash every ready description starts with: erased, then the configuration block at
// kConfigBlockAddress (pattern bytes with its fields: serial at 48 and product number at 60,
// 12 bytes each; fan work mode 1 at 144 and TEC maximum current 1200 at 148, u32 each; the
// rest pattern) and the software-align sets (pattern bytes, seed 100 + set).
std::vector<uint8_t> defaultFlash(const std::string& serial);

// The state every ready description starts with: its version record, a few properties, the
// raw-data blocks above, structured data 1002 (8 bytes) and the default flash.
CommandState defaultCommandState(const std::string& deviceName, const std::string& serial);

}  // namespace kxemu
