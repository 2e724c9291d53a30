// The disparity table: entries within the limits, and degenerate settings.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/stream/processing/DisparityTable.hpp"

namespace libkxsensor {
namespace {

DepthProcessParam smallParameters() {
    DepthProcessParam param;
    param.referenceDistance = 100;
    param.subpixelScale = 1;
    param.pixelSize = 1;
    param.baselineFactor = 10;
    param.disparityOffset = 2;  // codes are taken relative to 2
    param.minDepth = 900;       // lower limit 810
    param.maxDepth = 1000;      // upper limit 1100
    return param;
}

TEST(DisparityTable, EntriesFollowTheConversionWithinTheLimits) {
    DisparityTable table;
    table.fill(7);
    buildDisparityTable(smallParameters(), table);
    struct Entry {
        int code;
        uint16_t depth;
    } entries[] = {
        {0, 0},     // never converted
        {1, 879},   // x = -1.375
        {2, 963},   // x = -0.375
        {3, 1066},  // x = 0.625
        {4, 0},     // 1194 is above 1.1 * maxDepth
        {13, 0},    // past the baseline: negative depth
        {4095, 0},  // never converted
    };
    for (const Entry& e : entries) {
        EXPECT_EQ(table[size_t(e.code)], e.depth) << "code " << e.code;
    }
}

TEST(DisparityTable, DegenerateParametersGiveAnEmptyTable) {
    DepthProcessParam zero;  // a device that set nothing: every depth is NaN or 0
    DisparityTable table;
    table.fill(7);
    buildDisparityTable(zero, table);
    for (uint16_t entry : table)
        ASSERT_EQ(entry, 0);

    DepthProcessParam huge = smallParameters();
    huge.subpixelScale = std::numeric_limits<double>::quiet_NaN();
    buildDisparityTable(huge, table);
    for (uint16_t entry : table)
        ASSERT_EQ(entry, 0);
}

}  // namespace
}  // namespace libkxsensor
