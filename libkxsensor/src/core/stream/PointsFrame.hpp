#pragma once

// The point-cloud frame.

#include <kavrix/KXTypes.h>

#include "core/stream/Frame.hpp"

namespace libkxsensor {

// A point cloud: three (x, y, z) or six (x, y, z, r, g, b) 32-bit floats per point.
class PointsFrame : public Frame {
public:
    static constexpr uint32_t kFrameType = KX_FRAME_POINTS;
};

}  // namespace libkxsensor
