#pragma once

// Records the frames a platform frame callback receives.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/pal/UvcDevice.hpp"

namespace kxtest {

// One frame as a frame callback received it, copied.
struct ReceivedFrame {
    libkxsensor::pal::StreamProfile profile;
    std::vector<uint8_t> data;
    std::vector<uint8_t> metadata;
    bool hasMetadata = false;
    uint64_t systemTimeStamp = 0;
    uint64_t deviceTimeStamp = 0;
};

// A frame callback that copies what it gets, calls the continuation, and lets a test wait for
// a number of frames.
class FrameRecorder {
public:
    libkxsensor::pal::FrameCallback callback();

    // True when at least `count` frames arrived within the time-out.
    bool waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::vector<ReceivedFrame> frames() const;
    size_t count() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<ReceivedFrame> frames_;
};

}  // namespace kxtest
