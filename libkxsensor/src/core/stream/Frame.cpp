// Reference counting, the release function and the description copy of frames.
#include "core/stream/Frame.hpp"

#include <cstring>

#include <glog/logging.h>

namespace libkxsensor {

Frame::~Frame() = default;

void Frame::addRef() {
    std::lock_guard<std::mutex> lock(mutex_);
    refCount_.store(refCount_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void Frame::release() {
    std::shared_ptr<void> owner;  // dropped last: it may be the pool's last holder
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const uint32_t count = refCount_.load(std::memory_order_relaxed);
        if (count == 0) {
            LOG(ERROR) << refusedReleaseMessage();
            return;
        }
        refCount_.store(count - 1, std::memory_order_release);
        if (count != 1) {
            return;
        }
        owner = std::move(keepAlive_);
    }
    // That was the last reference: no other thread may touch the frame now, and once the release
    // function gave it back, neither does this one.
    releaseContents();
    if (releaseFunction_ != nullptr) {
        releaseFunction_(this, releaseContext_);
    }
}

const char* Frame::refusedReleaseMessage() const { return "Frame refCount is 0 already, release refused"; }

void Frame::setReleaseFunction(ReleaseFunction function, void* context) {
    releaseFunction_ = function;
    releaseContext_ = context;
}

void Frame::copyInfo(const Frame& other) {
    if (&other == this) {
        return;
    }
    fps_ = other.fps_;
    index_ = other.index_;
    timeStamp_ = other.timeStamp_;
    systemTimeStamp_ = other.systemTimeStamp_;
    type_ = other.type_;
    format_ = other.format_;
    width_ = other.width_;
    height_ = other.height_;
    dataSize_ = other.dataSize_;
    metadataSize_ = other.metadataSize_;
    std::memcpy(metadata_, other.metadata_, metadataSize_);
}

}  // namespace libkxsensor
