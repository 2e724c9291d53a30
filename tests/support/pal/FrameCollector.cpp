// Collecting the frames a sensor or stream callback receives, with their references.
#include "kxtest/FrameCollector.hpp"

namespace kxtest {

// Hands out a callback that stores each frame, its user data and its thread under one mutex, then
// runs an optional action. Waiting looks at both the stored frames and the callbacks still
// running, so a successful wait means no action was in progress. The stored frames hold references
// that releaseAll() gives back, at the latest on destruction. The callback captures this, so the
// collector must outlive its use.
FrameCollector::~FrameCollector() { releaseAll(); }

libkxsensor::FrameCallback FrameCollector::callback() {
    return [this](void* userData, libkxsensor::Frame* frame) { take(userData, frame); };
}

void FrameCollector::setAction(std::function<void(libkxsensor::Frame*)> action) {
    std::lock_guard lock(mutex_);
    action_ = std::move(action);
}

void FrameCollector::take(void* userData, libkxsensor::Frame* frame) {
    std::function<void(libkxsensor::Frame*)> action;
    {
        std::lock_guard lock(mutex_);
        frames_.push_back(frame);
        userData_.push_back(userData);
        threads_.insert(std::this_thread::get_id());
        // The copy lets the action run unlocked, so it may call size() or setAction() without
        // deadlock.
        action = action_;
        ++callbacksInside_;
    }
    // Leaving is the last thing the callback does here, also when the action throws.
    struct Leave {
        FrameCollector& collector;
        ~Leave() {
            std::lock_guard lock(collector.mutex_);
            --collector.callbacksInside_;
            collector.arrived_.notify_all();
        }
    } leave{*this};
    if (action) {
        action(frame);
    }
}

bool FrameCollector::waitFor(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // With count 2, a second frame whose action still runs keeps the wait going.
    return arrived_.wait_for(lock, timeout, [&] { return frames_.size() >= count && callbacksInside_ == 0; });
}

size_t FrameCollector::size() const {
    std::lock_guard lock(mutex_);
    return frames_.size();
}

std::vector<libkxsensor::Frame*> FrameCollector::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

libkxsensor::Frame* FrameCollector::at(size_t index) const {
    std::lock_guard lock(mutex_);
    return frames_.at(index);
}

std::vector<void*> FrameCollector::userData() const {
    std::lock_guard lock(mutex_);
    return userData_;
}

std::set<std::thread::id> FrameCollector::threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
}

void FrameCollector::releaseAll() {
    std::vector<libkxsensor::Frame*> frames;
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock gives each entry to one caller only, and release() then runs
        // unlocked; threads_ is kept.
        frames.swap(frames_);
        userData_.clear();
    }
    for (libkxsensor::Frame* frame : frames) {
        frame->release();
    }
}

}  // namespace kxtest
