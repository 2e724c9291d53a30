#pragma once

// The table of depth values for every 12-bit disparity code.

#include <array>
#include <cstdint>

#include "core/device/DepthProcessParam.hpp"

namespace libkxsensor {

// Depth in device units for every 12-bit disparity code; codes 0 and 4095, and codes whose
// depth falls outside the device's limits, map to 0.
using DisparityTable = std::array<uint16_t, 4096>;

void buildDisparityTable(const DepthProcessParam& param, DisparityTable& table);

}  // namespace libkxsensor
