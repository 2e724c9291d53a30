#pragma once

// The video frames: the image base with its IR and colour leaves.

#include <kavrix/KXTypes.h>

#include "core/stream/Frame.hpp"

namespace libkxsensor {

// The image frames: IR, colour and depth. Never made by itself.
class VideoFrame : public Frame {
public:
    static bool acceptsType(uint32_t type) {
        return type == KX_FRAME_IR || type == KX_FRAME_COLOR || type == KX_FRAME_DEPTH;
    }

protected:
    VideoFrame() = default;
};

class IRFrame : public VideoFrame {
public:
    static constexpr uint32_t kFrameType = KX_FRAME_IR;
};

class ColorFrame : public VideoFrame {
public:
    static constexpr uint32_t kFrameType = KX_FRAME_COLOR;
};

}  // namespace libkxsensor
