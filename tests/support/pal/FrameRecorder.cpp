// Recording copies of the frames a platform frame callback receives.
#include "kxtest/FrameRecorder.hpp"

#include <functional>
#include <utility>

namespace kxtest {

libkxsensor::pal::FrameCallback FrameRecorder::callback() {
    return [this](libkxsensor::pal::StreamProfile profile, libkxsensor::pal::FrameObject frame,
                  std::function<void()> done) {
        ReceivedFrame received;
        received.profile = profile;
        received.data.assign(frame.data, frame.data + frame.frameSize);
        received.hasMetadata = frame.metadata != nullptr;
        if (frame.metadata != nullptr) {
            received.metadata.assign(frame.metadata, frame.metadata + frame.metadataSize);
        }
        received.systemTimeStamp = frame.systemTimeStamp;
        received.deviceTimeStamp = frame.deviceTimeStamp;
        done();
        // Notified under the lock: a waiter that returns may let the recorder go at once.
        std::lock_guard lock(mutex_);
        frames_.push_back(std::move(received));
        arrived_.notify_all();
    };
}

bool FrameRecorder::waitFor(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return frames_.size() >= count; });
}

std::vector<ReceivedFrame> FrameRecorder::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

size_t FrameRecorder::count() const {
    std::lock_guard lock(mutex_);
    return frames_.size();
}

}  // namespace kxtest
