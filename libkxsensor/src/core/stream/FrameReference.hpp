#pragma once

// An owner of one frame reference that releases it at scope end.

#include <memory>

#include "core/stream/Frame.hpp"

namespace libkxsensor {

struct ReleaseFrame {
    void operator()(Frame* frame) const { frame->release(); }
};

// Owns one reference of a frame and releases it unless it is handed on with release().
template <class T = Frame>
using FrameReference = std::unique_ptr<T, ReleaseFrame>;

}  // namespace libkxsensor
