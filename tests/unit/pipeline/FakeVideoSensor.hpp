#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/sensor/ISensor.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/Frame.hpp"

namespace kxtest {

// A video sensor of one type with the profiles it is given. createStream makes the real stream
// of its type over it, with a new pool each time as the UVC sensors do; the test produces frames
// into the registered callback as the sensor's delivery thread would. Records what it is asked.
// Thread-safe.
class FakeVideoSensor : public libkxsensor::ISensor, public std::enable_shared_from_this<FakeVideoSensor> {
public:
    FakeVideoSensor(uint32_t type, std::vector<std::shared_ptr<libkxsensor::StreamProfile>> profiles,
                    std::shared_ptr<libkxsensor::StreamProfile> defaultProfile = nullptr);

    bool init() override;
    void setFrameCallback(libkxsensor::FrameCallback callback, void* userData) override;
    // Throws the scripted error once when one is set.
    void start(std::shared_ptr<libkxsensor::StreamProfile> profile) override;
    void stop() override;
    uint32_t getSensorType() override { return type_; }
    std::vector<std::shared_ptr<libkxsensor::StreamProfile>> getStreamProfileList() override { return profiles_; }
    void setDefaultStreamProfile(uint32_t, uint32_t, uint32_t, const std::string&) override {}
    std::shared_ptr<libkxsensor::StreamProfile> getDefaultStreamProfile() override { return defaultProfile_; }
    void createStream(std::shared_ptr<libkxsensor::StreamProfile> profile,
                      std::shared_ptr<libkxsensor::IStream>& stream) override;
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

    // Makes a frame of the sensor's type from the current pool and hands it to the callback;
    // false when the pool has none or no stream was made.
    bool produce(uint64_t timeStamp, uint32_t fps = 30);
    void failNextStart(const std::string& message);
    // Called with the sensor's type at every start and stop.
    void onStart(std::function<void(uint32_t type)> observer);

    // Every frame of every pool it made is back in its pool.
    bool allFramesBack() const;
    int inits() const { return inits_; }
    int starts() const { return starts_; }
    int stops() const { return stops_; }
    std::shared_ptr<libkxsensor::StreamProfile> startedWith() const;
    std::shared_ptr<libkxsensor::StreamProfile> streamMadeWith() const;

private:
    const uint32_t type_;
    const std::vector<std::shared_ptr<libkxsensor::StreamProfile>> profiles_;
    const std::shared_ptr<libkxsensor::StreamProfile> defaultProfile_;

    mutable std::mutex mutex_;
    libkxsensor::FrameCallback callback_;
    void* userData_ = nullptr;
    std::vector<std::shared_ptr<libkxsensor::BufferManager>> pools_;
    std::shared_ptr<libkxsensor::StreamProfile> startedWith_;
    std::shared_ptr<libkxsensor::StreamProfile> streamMadeWith_;
    std::string startFailure_;
    std::function<void(uint32_t)> startObserver_;
    uint64_t index_ = 0;
    std::atomic<int> inits_{0};
    std::atomic<int> starts_{0};
    std::atomic<int> stops_{0};
};

}  // namespace kxtest
