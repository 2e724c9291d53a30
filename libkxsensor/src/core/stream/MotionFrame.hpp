#pragma once

// The accelerometer and gyroscope frames.

#include <kavrix/KXTypes.h>

#include "core/stream/Frame.hpp"

namespace libkxsensor {

// Motion samples: the payload is four 32-bit floats x, y, z and the temperature.
class AccelFrame : public Frame {
public:
    static constexpr uint32_t kFrameType = KX_FRAME_ACCEL;
};

class GyroFrame : public Frame {
public:
    static constexpr uint32_t kFrameType = KX_FRAME_GYRO;
};

}  // namespace libkxsensor
