#pragma once

// A device's software depth-processing settings, copied into its depth sensor and stream.

#include <cstdint>

namespace libkxsensor {

// The software depth-processing settings of one device. The device changes them through its
// software properties; the depth sensor and its stream work on copies.
struct DepthProcessParam {
    uint32_t disparityToDepth = 0;  // non-zero switches the disparity-to-depth block on
    double referenceDistance = 0;
    double subpixelScale = 0;  // raw disparity steps per pixel
    double pixelSize = 0;
    float baselineFactor = 0;
    uint32_t disparityOffset = 0;  // raw codes are taken relative to int(subpixelScale) * this
    int32_t maxDepth = 0;          // converted depths stay below 1.1 times this
    int32_t minDepth = 0;          // and above 0.9 times this
    int32_t maxSpeckleSize = 0;    // speckle filter limits
    int32_t maxDiff = 0;
    uint32_t softFilterType = 0;  // kept for the property; the filter does not read it
    uint32_t softFilterEnabled = 0;
    bool rleDecode = false;  // run-length decoding of format-21 depth
};

}  // namespace libkxsensor
