#pragma once

// Depth settings for tests whose disparity table maps the codes of emulated scenes.

#include "core/device/DepthProcessParam.hpp"

namespace kxtest {

// Depth settings whose disparity table maps the codes emulated scenes use (about 600 to 1000)
// to depths within the limits; every block is switched off.
inline libkxsensor::DepthProcessParam disparitySettings() {
    libkxsensor::DepthProcessParam param;
    param.referenceDistance = 800;
    param.subpixelScale = 8;
    param.pixelSize = 0.01;
    param.baselineFactor = 7.5f;
    param.disparityOffset = 80;
    param.minDepth = 100;
    param.maxDepth = 10000;
    return param;
}

}  // namespace kxtest
