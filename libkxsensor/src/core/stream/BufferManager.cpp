// The frame pool: taking idle frames or making new ones, recycling and destroying them.
#include "core/stream/BufferManager.hpp"

#include <algorithm>
#include <string>

#include <glog/logging.h>

#include "common/Types.hpp"

namespace libkxsensor {

std::shared_ptr<BufferManager> BufferManager::create() { return std::shared_ptr<BufferManager>(new BufferManager); }

BufferManager::BufferManager() : idle_(kMaxFrames) {
    frames_.reserve(kMaxFrames);
    LOG(INFO) << "  BufferManager create ";
}

BufferManager::~BufferManager() {
    // Every frame is idle here: a frame that is out keeps its pool alive.
    frames_.clear();
    LOG(INFO) << "  BufferManager destory ";
}

Frame* BufferManager::acquire(FrameFactory make, ClassCheck fits) {
    std::lock_guard<std::mutex> lock(mutex_);
    Frame* frame = takeIdleFrame();
    if (frame == nullptr) {
        if (frames_.size() >= kMaxFrames) {
            return nullptr;
        }
        frame = makePooledFrame(make);
    } else {
        if (idle_.size() > kMaxIdleFrames) {
            destroy(idle_.popFront());
        }
        if (!fits(*frame)) {
            destroy(frame);
            refuseDowncast();
        }
    }
    frame->keepAlive_ = shared_from_this();
    return frame;
}

Frame* BufferManager::takeIdleFrame() {
    while (!idle_.empty()) {
        Frame* frame = idle_.popFront();
        if (frame->getBufferSize() == bufferSize_) {
            return frame;
        }
        destroy(frame);  // made before the buffer size changed
    }
    return nullptr;
}

Frame* BufferManager::makePooledFrame(FrameFactory make) {
    PooledFrame pooled{std::unique_ptr<Frame>(make()), nullptr};
    if (bufferSize_ > 0) {
        pooled.buffer.reset(static_cast<uint8_t*>(std::calloc(bufferSize_, 1)));
        if (!pooled.buffer) {
            const std::string message = "alloc frame buffer failed! size=" + std::to_string(bufferSize_);
            LOG(ERROR) << message;
            throw memory_exception(message);
        }
    }
    Frame* frame = pooled.frame.get();
    frame->setData(pooled.buffer.get());
    frame->setDataSize(bufferSize_);
    frame->setBufferSize(bufferSize_);
    frame->setReleaseFunction(&BufferManager::recycleFrame, this);
    frames_.push_back(std::move(pooled));
    return frame;
}

void BufferManager::recycleFrame(Frame* frame, void* context) {
    if (frame->getRefCount() != 0) {
        return;  // taken again meanwhile
    }
    auto* pool = static_cast<BufferManager*>(context);
    std::lock_guard<std::mutex> lock(pool->mutex_);
    pool->idle_.pushBack(frame);
}

void BufferManager::destroy(Frame* frame) {
    auto pooled = std::find_if(frames_.begin(), frames_.end(),
                               [frame](const PooledFrame& entry) { return entry.frame.get() == frame; });
    if (pooled != frames_.end()) {
        frames_.erase(pooled);
    }
}

void BufferManager::destroyIdleFrames() {
    while (!idle_.empty()) {
        destroy(idle_.popFront());
    }
}

void BufferManager::setFrameBufferSize(uint32_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    bufferSize_ = size;
    destroyIdleFrames();
}

uint32_t BufferManager::getFrameBufferSize() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bufferSize_;
}

uint32_t BufferManager::getFrameCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<uint32_t>(frames_.size());
}

uint32_t BufferManager::getIdleFrameCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<uint32_t>(idle_.size());
}

}  // namespace libkxsensor
