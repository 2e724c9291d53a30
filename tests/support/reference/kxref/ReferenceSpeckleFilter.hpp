#pragma once

// The breadth-first speckle filter, as the reference of the fast one; same contract as
// libkxsensor::softfilter.

#include <cstdint>

namespace kxref {

int32_t referenceSoftfilter(uint8_t* scratch, uint16_t* depth, int32_t width, int32_t height, int32_t maxDiff,
                            int32_t maxSpeckleSize, int32_t reserved);

}  // namespace kxref
