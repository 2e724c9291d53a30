// kx::Frame: the owner of one frame reference and the accessors every frame has.
#include <kavrix/Frame.hpp>

#include "impl/ClassHolders.hpp"

namespace kx {

Frame::Frame(std::unique_ptr<FrameImpl> impl) : impl_(std::move(impl)) {}

Frame::Frame(Frame& other) : std::enable_shared_from_this<Frame>(), impl_(std::move(other.impl_)) {}

Frame::~Frame() {
    if (impl_ && impl_->frame != nullptr) {
        impl_->frame->release();
    }
}

kx_frame_type Frame::type() { return static_cast<kx_frame_type>(impl_->frame->getType()); }

kx_format Frame::format() { return static_cast<kx_format>(impl_->frame->getFormat()); }

uint64_t Frame::index() { return impl_->frame->getIndex(); }

void* Frame::data() { return impl_->frame->getData(); }

uint32_t Frame::dataSize() { return impl_->frame->getDataSize(); }

uint64_t Frame::timeStamp() { return impl_->frame->getTimeStamp(); }

uint64_t Frame::systemTimeStamp() { return impl_->frame->getSystemTimeStamp(); }

}  // namespace kx
