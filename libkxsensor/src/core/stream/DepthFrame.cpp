// The depth frame's copy of another frame's description and value scale.
#include "core/stream/DepthFrame.hpp"

namespace libkxsensor {

void DepthFrame::copyInfo(const Frame& other) {
    Frame::copyInfo(other);
    valueScale_ = other.as<DepthFrame>()->valueScale_;
}

}  // namespace libkxsensor
