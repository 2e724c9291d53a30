#pragma once

#include <kavrix/KXTypes.h>

#include "core/stream/Frame.hpp"

namespace libkxsensor {

// Motion samples: the payload is four 32-bit floats x, y, z and the temperature.
class AccelFrame : public Frame {
public:
    static constexpr uint32_t kFrameType = KX_FRAME_ACCEL;
    static bool acceptsType(uint32_t type) { return type == kFrameType; }
};

class GyroFrame : public Frame {
public:
    static constexpr uint32_t kFrameType = KX_FRAME_GYRO;
    static bool acceptsType(uint32_t type) { return type == kFrameType; }
};

}  // namespace libkxsensor
