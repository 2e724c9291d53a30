#pragma once

// A scripted UVC double that streams samples handed to it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/pal/UvcDevice.hpp"

namespace kxtest {

// One sample for the double to deliver.
struct UvcSample {
    std::vector<uint8_t> data;
    std::optional<std::vector<uint8_t>> metadata;  // none: the sample carries no metadata
    uint64_t deviceTimeStamp = 0;
    uint64_t systemTimeStamp = 0;
    std::optional<libkxsensor::pal::StreamProfile> profile;  // default: the committed profile
};

// A UVC interface that streams the way the platform promises: samples arrive on the double's
// own thread, one at a time, under its delivery lock, each with a continuation; once
// stopCallbacks or closeStream has returned, no callback runs or starts. Power, profile,
// streaming and control calls keep the platform's rules and texts. Every call is recorded in
// order; any call can be made to throw once. Thread-safe.
class FakeUvcDevice : public libkxsensor::pal::UvcDevice {
public:
    struct Control {
        int32_t value = 0;
        int32_t min = 0;
        int32_t max = 0;
        int32_t step = 1;
        int32_t def = 0;
    };

    explicit FakeUvcDevice(std::vector<libkxsensor::pal::StreamProfile> profiles = {});
    ~FakeUvcDevice() override;

    void probeAndCommit(libkxsensor::pal::StreamProfile profile, libkxsensor::pal::FrameCallback callback,
                        int32_t bufferCount) override;
    void streamOn(libkxsensor::pal::NotificationCallback errorHandler) override;
    void startCallbacks() override;
    void stopCallbacks() override;
    void closeStream(const libkxsensor::pal::StreamProfile& profile) override;
    void setPowerState(libkxsensor::pal::PowerState state) override;
    libkxsensor::pal::PowerState getPowerState() const override;
    bool getPu(uint32_t control, int32_t& value) override;
    bool setPu(uint32_t control, int32_t value) override;
    libkxsensor::pal::ControlRange getPuRange(uint32_t control) override;
    void initXu(const libkxsensor::pal::ExtensionUnit&) override {}
    bool getXu(const libkxsensor::pal::ExtensionUnit&, uint8_t, uint8_t*, uint32_t*) override { return false; }
    bool setXu(const libkxsensor::pal::ExtensionUnit&, uint8_t, const uint8_t*, uint32_t) override { return false; }
    bool sendAndReceiveXu(const libkxsensor::pal::ExtensionUnit&, uint8_t, const uint8_t*, uint32_t, uint8_t, uint8_t*,
                          uint32_t*) override {
        return false;
    }
    std::vector<libkxsensor::pal::StreamProfile> getProfiles() override;

    // Queued samples wait until a stream runs with callbacks on; closeStream drops what is left.
    void queueSample(UvcSample sample);
    // From now on, while a stream runs, samples come from the source as fast as they are taken
    // (rate 0) or at the rate; a sample made while callbacks are off is lost, as on a camera.
    void streamContinuously(std::function<UvcSample(uint64_t index)> source, double rateHz = 0);
    bool waitForDeliveries(uint64_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    uint64_t deliveries() const;
    uint64_t continuations() const;
    // Continuations called more than once for one sample, or never.
    uint64_t unbalancedContinuations() const;

    // Calls in order: "setPowerState(0)", "getProfiles", "probeAndCommit(640x480@30 Y16)",
    // "streamOn", "startCallbacks", "stopCallbacks", "closeStream(640x480@30 Y16)", "setPu(2001,5)",
    // "getPu(2001)", "getPuRange(2001)".
    std::vector<std::string> calls() const;
    void clearCalls();
    // The next call of the operation (its name as in calls()) throws std::runtime_error(message).
    void failNext(const std::string& operation, const std::string& message);

    void setControl(uint32_t id, Control control);
    std::optional<int32_t> controlValue(uint32_t id) const;
    // A control range whose fields hold fewer than four bytes, as a broken driver might give.
    void setShortRange(uint32_t id);
    // Not ready: getPu and setPu answer false.
    void setControlsReady(bool ready);

    static std::string profileText(const libkxsensor::pal::StreamProfile& profile);

private:
    void record(const std::string& call);
    void throwIfScripted(const std::string& operation);
    void run();
    bool nextSample(std::unique_lock<std::mutex>& lock, UvcSample& sample);
    void deliver(const UvcSample& sample);
    void endStream();

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<libkxsensor::pal::StreamProfile> profiles_;
    libkxsensor::pal::PowerState power_ = libkxsensor::pal::PowerState::Off;
    std::optional<libkxsensor::pal::StreamProfile> committed_;
    libkxsensor::pal::FrameCallback callback_;
    bool streaming_ = false;
    bool ending_ = false;
    std::deque<UvcSample> queued_;
    std::function<UvcSample(uint64_t)> source_;
    double rateHz_ = 0;
    uint64_t generated_ = 0;
    std::chrono::steady_clock::time_point nextDue_;
    std::vector<std::string> calls_;
    std::map<std::string, std::string> failures_;
    std::map<uint32_t, Control> controls_;
    std::set<uint32_t> shortRanges_;
    bool controlsReady_ = true;
    std::thread worker_;

    // Held while a callback runs; recursive so that a callback's own stop cannot hang the test.
    std::recursive_mutex deliveryMutex_;
    bool callbacksOn_ = false;  // under deliveryMutex_
    std::atomic<uint64_t> deliveries_{0};
    std::atomic<uint64_t> continuations_{0};
    std::atomic<uint64_t> unbalanced_{0};
};

}  // namespace kxtest
