#pragma once

// The depth frame: a 16-bit image with the scale of its values.

#include <kavrix/KXTypes.h>

#include "core/stream/VideoFrame.hpp"

namespace libkxsensor {

// A 16-bit depth image with the scale of its values.
class DepthFrame : public VideoFrame {
public:
    static constexpr uint32_t kFrameType = KX_FRAME_DEPTH;

    float getValueScale() const { return valueScale_; }
    void setValueScale(float scale) { valueScale_ = scale; }

    // Also copies the value scale; the other frame must be a depth frame (the description is
    // copied before that is checked).
    void copyInfo(const Frame& other) override;

private:
    float valueScale_ = 1.0f;
};

}  // namespace libkxsensor
