// A video sensor double whose frames the test produces, for the pipeline tests.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "StubSensor.hpp"
#include "core/stream/BufferManager.hpp"

namespace kxtest {

// A video sensor of one type with the profiles it is given. createStream makes the real stream
// of its type over it, with a new pool each time as the UVC sensors do; the test produces frames
// into the registered callback as the sensor's delivery thread would. Thread-safe.
class FakeVideoSensor : public StubSensor, public std::enable_shared_from_this<FakeVideoSensor> {
public:
    FakeVideoSensor(uint32_t type, std::vector<std::shared_ptr<libkxsensor::StreamProfile>> profiles,
                    std::shared_ptr<libkxsensor::StreamProfile> defaultProfile = nullptr);

    bool init() override;
    // Throws the scripted error once when one is set.
    void start(std::shared_ptr<libkxsensor::StreamProfile> profile) override;
    uint32_t getSensorType() override { return type_; }
    std::vector<std::shared_ptr<libkxsensor::StreamProfile>> getStreamProfileList() override { return profiles_; }
    std::shared_ptr<libkxsensor::StreamProfile> getDefaultStreamProfile() override { return defaultProfile_; }
    void createStream(std::shared_ptr<libkxsensor::StreamProfile> profile,
                      std::shared_ptr<libkxsensor::IStream>& stream) override;

    // Makes a frame of the sensor's type from the current pool and hands it to the callback;
    // false when the pool has none or no stream was made.
    bool produce(uint64_t timeStamp, uint32_t fps = 30);
    void failNextStart(const std::string& message);
    // Called with the sensor's type at every start.
    void onStart(std::function<void(uint32_t type)> observer);

    // Every frame of every pool it made is back in its pool.
    bool allFramesBack() const;
    int inits() const { return inits_; }
    std::shared_ptr<libkxsensor::StreamProfile> streamMadeWith() const;

private:
    const uint32_t type_;
    const std::vector<std::shared_ptr<libkxsensor::StreamProfile>> profiles_;
    const std::shared_ptr<libkxsensor::StreamProfile> defaultProfile_;

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<libkxsensor::BufferManager>> pools_;
    std::shared_ptr<libkxsensor::StreamProfile> streamMadeWith_;
    std::string startFailure_;
    std::function<void(uint32_t)> startObserver_;
    uint32_t index_ = 0;
    std::atomic<int> inits_{0};
};

}  // namespace kxtest
