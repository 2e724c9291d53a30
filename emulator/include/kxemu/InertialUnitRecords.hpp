#pragma once

// What a camera with an inertial unit keeps for it: the presets its accelerometer and gyroscope
// offer (output data rates and full-scale ranges, as the unit's codes) and their switch, rate and
// range properties.

#include <cstdint>
#include <vector>

#include "kxemu/CommandState.hpp"

namespace kxemu {

inline constexpr uint32_t kGyroRateListId = 1031;
inline constexpr uint32_t kAccelRateListId = 1032;
inline constexpr uint32_t kGyroRangeListId = 1033;
inline constexpr uint32_t kAccelRangeListId = 1034;
// Gyroscope switch, accelerometer switch, gyroscope rate, accelerometer rate, gyroscope range,
// accelerometer range.
inline constexpr uint32_t kFirstMotionProperty = 2019;
inline constexpr uint32_t kLastMotionProperty = 2024;

// A preset list: the count, then each code, as 32-bit little-endian words.
std::vector<uint8_t> presetListRecord(const std::vector<uint32_t>& codes);

// Adds the unit's lists and properties (both sensors off) to the state.
void addInertialUnitRecords(CommandState& state);

}  // namespace kxemu
