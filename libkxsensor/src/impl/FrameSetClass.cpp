// kx::FrameSet: a set's frames as objects of their own.
#include <kavrix/Frame.hpp>

#include "core/stream/FrameSet.hpp"
#include "impl/ClassHolders.hpp"
#include "impl/FrameObjects.hpp"

namespace kx {

namespace {

// A new object with a reference of its own on the set's first live frame of the type.
template <class T>
std::shared_ptr<T> memberOf(libkxsensor::Frame& frame, kx_frame_type type) {
    libkxsensor::Frame* member = frame.as<libkxsensor::FrameSet>()->findFrame(type);
    if (member == nullptr) {
        return nullptr;
    }
    member->addRef();
    return libkxsensor::api::frameObject(member)->as<T>();
}

}  // namespace

FrameSet::FrameSet(std::unique_ptr<FrameImpl> impl) : Frame(std::move(impl)) {}

FrameSet::FrameSet(Frame& other) : Frame(other) {}

FrameSet::FrameSet(FrameSet& other) : Frame(other) {}

uint32_t FrameSet::frameCount() {
    return static_cast<uint32_t>(impl_->frame->as<libkxsensor::FrameSet>()->slots().size());
}

std::shared_ptr<DepthFrame> FrameSet::depthFrame() { return memberOf<DepthFrame>(*impl_->frame, KX_FRAME_DEPTH); }

std::shared_ptr<ColorFrame> FrameSet::colorFrame() { return memberOf<ColorFrame>(*impl_->frame, KX_FRAME_COLOR); }

std::shared_ptr<IRFrame> FrameSet::irFrame() { return memberOf<IRFrame>(*impl_->frame, KX_FRAME_IR); }

std::shared_ptr<PointsFrame> FrameSet::pointsFrame() { return memberOf<PointsFrame>(*impl_->frame, KX_FRAME_POINTS); }

}  // namespace kx
