// The disparity table built from the device's depth settings.
#include "core/stream/processing/DisparityTable.hpp"

#include <cstddef>
#include <cstdint>

namespace libkxsensor {

namespace {

// Truncation toward zero that stays defined for values no 32-bit integer holds.
int32_t truncateToInt32(double value) {
    if (!(value > -2147483648.0)) {
        return value != value ? 0 : INT32_MIN;
    }
    return value < 2147483648.0 ? int32_t(value) : INT32_MAX;
}

}  // namespace

void buildDisparityTable(const DepthProcessParam& param, DisparityTable& table) {
    table.fill(0);
    const int32_t offset = int32_t(uint32_t(truncateToInt32(param.subpixelScale)) * param.disparityOffset);
    const double lower = double(uint32_t(param.minDepth)) * 0.9;
    const double upper = double(uint32_t(param.maxDepth)) * 1.1;
    for (int32_t code = 1; code <= 4094; ++code) {
        const double x =
            (double(int32_t(uint32_t(code) - uint32_t(offset))) / param.subpixelScale - 0.375) * param.pixelSize;
        const double z =
            (param.referenceDistance * x / (double(param.baselineFactor) - x) + param.referenceDistance) * 10.0;
        if (z > lower && upper > z) {  // false for NaN
            table[size_t(code)] = uint16_t(int64_t(z));
        }
    }
}

}  // namespace libkxsensor
