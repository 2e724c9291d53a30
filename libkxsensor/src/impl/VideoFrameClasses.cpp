// kx::VideoFrame and its colour, depth and IR classes.
#include <kavrix/Frame.hpp>

#include "core/stream/DepthFrame.hpp"
#include "impl/ClassHolders.hpp"

namespace kx {

VideoFrame::VideoFrame(std::unique_ptr<FrameImpl> impl) : Frame(std::move(impl)) {}

VideoFrame::VideoFrame(Frame& other) : Frame(other) {}

VideoFrame::VideoFrame(VideoFrame& other) : Frame(other) {}

uint32_t VideoFrame::width() { return impl_->frame->getWidth(); }

uint32_t VideoFrame::height() { return impl_->frame->getHeight(); }

void* VideoFrame::metadata() { return impl_->frame->getMetadata(); }

uint32_t VideoFrame::metadataSize() { return impl_->frame->getMetadataSize(); }

ColorFrame::ColorFrame(std::unique_ptr<FrameImpl> impl) : VideoFrame(std::move(impl)) {}

ColorFrame::ColorFrame(Frame& other) : VideoFrame(other) {}

ColorFrame::ColorFrame(ColorFrame& other) : VideoFrame(other) {}

DepthFrame::DepthFrame(std::unique_ptr<FrameImpl> impl) : VideoFrame(std::move(impl)) {}

DepthFrame::DepthFrame(Frame& other) : VideoFrame(other) {}

DepthFrame::DepthFrame(DepthFrame& other) : VideoFrame(other) {}

float DepthFrame::getValueScale() { return impl_->frame->as<libkxsensor::DepthFrame>()->getValueScale(); }

IRFrame::IRFrame(std::unique_ptr<FrameImpl> impl) : VideoFrame(std::move(impl)) {}

IRFrame::IRFrame(Frame& other) : VideoFrame(other) {}

IRFrame::IRFrame(IRFrame& other) : VideoFrame(other) {}

}  // namespace kx
