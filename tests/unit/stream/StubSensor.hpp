/*
 * Stands in for a sensor by recording what is asked of it and producing no data of its own. The
 * registered callback and its user data sit behind a mutex, while the start and stop counts and
 * the streaming flag are atomics that a test can read directly. Frames move only when the test
 * calls deliver(), which needs a callback registered first and does not check the streaming flag.
 */
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/Types.hpp"
#include "core/sensor/ISensor.hpp"
#include "core/stream/Frame.hpp"

namespace kxtest {

// A sensor that keeps the frame callback a stream registers and counts starts and stops; the
// test delivers frames through the callback as the sensor's delivery thread would.
class StubSensor : public libkxsensor::ISensor {
public:
    bool init() override { return true; }
    void setFrameCallback(libkxsensor::FrameCallback callback, void* userData) override {
        // Both values change under one lock, so deliver() cannot pair a new callback with old user
        // data.
        std::lock_guard lock(mutex_);
        callback_ = std::move(callback);
        userData_ = userData;
    }
    // A second start before stop is refused, as by every sensor.
    void start(std::shared_ptr<libkxsensor::StreamProfile> profile) override {
        // The exchange tests and sets in one step, so only one of two racing starts passes. A
        // refused start changes neither the count nor the profile: start, start leaves starts at
        // 1.
        if (streaming.exchange(true)) {
            throw libkxsensor::wrong_api_call_sequence_exception("Device is already streaming!");
        }
        ++starts;
        started = std::move(profile);
    }
    void stop() override {
        // Counts every call, even when not streaming, so stops can exceed starts.
        ++stops;
        streaming = false;
    }
    uint32_t getSensorType() override { return KX_SENSOR_DEPTH; }
    std::vector<std::shared_ptr<libkxsensor::StreamProfile>> getStreamProfileList() override { return {}; }
    void setDefaultStreamProfile(uint32_t, uint32_t, uint32_t, const std::string&) override {}
    std::shared_ptr<libkxsensor::StreamProfile> getDefaultStreamProfile() override { return nullptr; }
    // Leaves the caller's stream pointer untouched.
    void createStream(std::shared_ptr<libkxsensor::StreamProfile>, std::shared_ptr<libkxsensor::IStream>&) override {}
    bool isPropertySupported(uint32_t) override { return false; }
    uint32_t getSupportedPropertyCount() override { return 0; }
    uint32_t getSupportedProperty(uint32_t) override { return 0; }
    void setProperty(uint32_t, int32_t) override {}
    void getProperty(uint32_t, int32_t*) override {}
    void getPropertyRange(uint32_t, KXIntPropertyRange*) override {}
    void setTimestampConversion(uint32_t, uint32_t) override {}
    void setMirror(bool) override {}
    bool isMirror() override { return false; }
    void setValueScale(float) override {}
    float getValueScale() override { return 1.0f; }

    // Hands the frame (and its reference) to the registered callback.
    void deliver(libkxsensor::Frame* frame) {
        libkxsensor::FrameCallback callback;
        void* userData = nullptr;
        {
            std::lock_guard lock(mutex_);
            callback = callback_;
            userData = userData_;
        }
        // Called on the copies after the lock is released, so the callback may itself use this
        // sensor's locking methods without deadlock.
        callback(userData, frame);
    }
    bool hasCallback() {
        std::lock_guard lock(mutex_);
        return static_cast<bool>(callback_);
    }
    void* userData() {
        std::lock_guard lock(mutex_);
        return userData_;
    }

    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    std::atomic<bool> streaming{false};
    std::shared_ptr<libkxsensor::StreamProfile> started;

private:
    std::mutex mutex_;
    libkxsensor::FrameCallback callback_;
    void* userData_ = nullptr;
};

}  // namespace kxtest
