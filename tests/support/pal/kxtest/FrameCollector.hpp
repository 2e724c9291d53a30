#pragma once

// Collects frames from sensor and stream callbacks for tests.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/sensor/ISensor.hpp"
#include "core/stream/Frame.hpp"

namespace kxtest {

// Receives frames from a sensor or stream callback and keeps each with its reference until it
// is released or the collector goes. Thread-safe.
class FrameCollector {
public:
    FrameCollector() = default;
    ~FrameCollector();
    FrameCollector(const FrameCollector&) = delete;
    FrameCollector& operator=(const FrameCollector&) = delete;

    // A callback that stores every frame and then runs the action, if any, on it.
    libkxsensor::FrameCallback callback();
    void setAction(std::function<void(libkxsensor::Frame*)> action);

    // True once `count` frames are kept and no callback is inside the collector any more, so
    // that the caller may let it go.
    bool waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    size_t size() const;
    // The frames kept, in arrival order; they stay the collector's.
    std::vector<libkxsensor::Frame*> frames() const;
    libkxsensor::Frame* at(size_t index) const;
    // The user data each frame came with.
    std::vector<void*> userData() const;
    std::set<std::thread::id> threads() const;
    // Gives every kept frame's reference back.
    void releaseAll();

private:
    void take(void* userData, libkxsensor::Frame* frame);

    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<libkxsensor::Frame*> frames_;
    std::vector<void*> userData_;
    std::set<std::thread::id> threads_;
    std::function<void(libkxsensor::Frame*)> action_;
    unsigned callbacksInside_ = 0;
};

}  // namespace kxtest
