// The bounded frame queue: enqueue, timed dequeue, flush and reopen.
#include "core/stream/FrameQueue.hpp"

#include <chrono>

namespace libkxsensor {

FrameQueue::FrameQueue(uint32_t capacity) : entries_(capacity) {}

FrameQueue::~FrameQueue() { releaseEntries(); }

void FrameQueue::enqueue(Frame* frame) {
    if (frame == nullptr) {
        return;
    }
    bool stored = false;
    Frame* dropped = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (accepting_ && entries_.capacity() > 0) {
            if (entries_.full()) {
                dropped = entries_.popFront();
            }
            entries_.pushBack(frame);
            stored = true;
        }
    }
    if (stored) {
        available_.notify_one();
    } else {
        dropped = frame;
    }
    if (dropped != nullptr) {
        dropped->release();
    }
}

bool FrameQueue::dequeue(Frame*& out, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    accepting_ = true;
    if (timeoutMs > 0) {
        available_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [this] { return !entries_.empty() || flushed_; });
    }
    if (entries_.empty()) {
        return false;
    }
    out = entries_.popFront();
    return true;
}

void FrameQueue::flush() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        accepting_ = false;
        flushed_ = true;
        releaseEntries();
    }
    available_.notify_all();
}

void FrameQueue::reopen() {
    std::lock_guard<std::mutex> lock(mutex_);
    flushed_ = false;
    accepting_ = true;
}

void FrameQueue::releaseEntries() {
    while (!entries_.empty()) {
        entries_.popFront()->release();
    }
}

uint32_t FrameQueue::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<uint32_t>(entries_.size());
}

}  // namespace libkxsensor
