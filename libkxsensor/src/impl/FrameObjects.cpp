// Frame objects made as the class of their frame type, so that kx::Frame::as finds that class.
#include "impl/FrameObjects.hpp"

#include <kavrix/KXTypes.h>

#include "core/stream/FrameReference.hpp"
#include "impl/ClassHolders.hpp"

namespace libkxsensor::api {

namespace {

// The reference passes to the object once it exists; before that it is the caller's, and goes
// if the object cannot be made.
template <class T>
std::shared_ptr<kx::Frame> makeObject(Frame* frame) {
    FrameReference<> reference(frame);
    std::unique_ptr<kx::FrameImpl> holder(new kx::FrameImpl);
    holder->frame = frame;
    std::shared_ptr<kx::Frame> object = std::make_shared<T>(std::move(holder));
    reference.release();
    return object;
}

}  // namespace

std::shared_ptr<kx::Frame> frameObject(Frame* frame) {
    if (frame == nullptr) {
        return nullptr;
    }
    switch (frame->getType()) {
    case KX_FRAME_IR: return makeObject<kx::IRFrame>(frame);
    case KX_FRAME_COLOR: return makeObject<kx::ColorFrame>(frame);
    case KX_FRAME_DEPTH: return makeObject<kx::DepthFrame>(frame);
    case KX_FRAME_ACCEL: return makeObject<kx::AccelFrame>(frame);
    case KX_FRAME_SET: return makeObject<kx::FrameSet>(frame);
    case KX_FRAME_POINTS: return makeObject<kx::PointsFrame>(frame);
    case KX_FRAME_GYRO: return makeObject<kx::GyroFrame>(frame);
    default: return makeObject<kx::Frame>(frame);
    }
}

}  // namespace libkxsensor::api
