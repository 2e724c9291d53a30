// The scripted UVC double: recorded calls, queued samples, controls and scripted failures.
#include "kxtest/FakeUvcDevice.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace kxtest {

using libkxsensor::pal::ControlRange;
using libkxsensor::pal::FrameCallback;
using libkxsensor::pal::FrameObject;
using libkxsensor::pal::PowerState;
using libkxsensor::pal::StreamProfile;

namespace {

std::vector<uint8_t> bytesOf(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    return {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}

std::string fourccText(uint32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((code >> shift) & 0xFF);
        if (c != ' ') {
            text += c;
        }
    }
    return text;
}

}  // namespace

FakeUvcDevice::FakeUvcDevice(std::vector<StreamProfile> profiles) : profiles_(std::move(profiles)) {}

FakeUvcDevice::~FakeUvcDevice() { endStream(); }

std::string FakeUvcDevice::profileText(const StreamProfile& profile) {
    return std::to_string(profile.width) + "x" + std::to_string(profile.height) + "@" + std::to_string(profile.fps) +
           " " + fourccText(profile.fourcc);
}

void FakeUvcDevice::record(const std::string& call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
}

void FakeUvcDevice::throwIfScripted(const std::string& operation) {
    std::string message;
    {
        std::lock_guard lock(mutex_);
        const auto found = failures_.find(operation);
        if (found == failures_.end()) {
            return;
        }
        message = found->second;
        failures_.erase(found);
    }
    throw std::runtime_error(message);
}

void FakeUvcDevice::probeAndCommit(StreamProfile profile, FrameCallback callback, int32_t /*bufferCount*/) {
    record("probeAndCommit(" + profileText(profile) + ")");
    throwIfScripted("probeAndCommit");
    std::lock_guard lock(mutex_);
    if (streaming_) {
        throw std::runtime_error("Device is already streaming!");
    }
    committed_ = profile;
    callback_ = std::move(callback);
}

void FakeUvcDevice::streamOn(libkxsensor::pal::NotificationCallback /*errorHandler*/) {
    record("streamOn");
    throwIfScripted("streamOn");
    std::lock_guard lock(mutex_);
    if (!committed_) {
        throw std::runtime_error("Stream not configured");
    }
    if (streaming_) {
        throw std::runtime_error("Device is already streaming!");
    }
    power_ = PowerState::On;
    streaming_ = true;
    ending_ = false;
    nextDue_ = std::chrono::steady_clock::now();
    worker_ = std::thread([this] { run(); });
}

void FakeUvcDevice::startCallbacks() {
    record("startCallbacks");
    throwIfScripted("startCallbacks");
    std::lock_guard delivery(deliveryMutex_);
    std::lock_guard lock(mutex_);
    callbacksOn_ = true;
    changed_.notify_all();
}

void FakeUvcDevice::stopCallbacks() {
    record("stopCallbacks");
    throwIfScripted("stopCallbacks");
    std::lock_guard delivery(deliveryMutex_);  // waits for a callback that runs
    std::lock_guard lock(mutex_);
    callbacksOn_ = false;
}

void FakeUvcDevice::closeStream(const StreamProfile& profile) {
    record("closeStream(" + profileText(profile) + ")");
    throwIfScripted("closeStream");
    {
        std::lock_guard lock(mutex_);
        if (!streaming_) {
            throw std::runtime_error("Camera is not streaming!");
        }
    }
    endStream();
}

void FakeUvcDevice::endStream() {
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        streaming_ = false;
        queued_.clear();
        worker = std::move(worker_);
        changed_.notify_all();
    }
    if (worker.joinable()) {
        worker.join();
    }
}

void FakeUvcDevice::setPowerState(PowerState state) {
    record("setPowerState(" + std::to_string(static_cast<int32_t>(state)) + ")");
    throwIfScripted("setPowerState");
    if (state != PowerState::On && state != PowerState::Off) {
        throw std::runtime_error("illegal power state request");
    }
    bool ends = false;
    {
        std::lock_guard lock(mutex_);
        ends = state == PowerState::Off && streaming_;
        power_ = state;
    }
    if (ends) {
        endStream();
    }
}

PowerState FakeUvcDevice::getPowerState() const {
    std::lock_guard lock(mutex_);
    return power_;
}

std::vector<StreamProfile> FakeUvcDevice::getProfiles() {
    record("getProfiles");
    throwIfScripted("getProfiles");
    std::lock_guard lock(mutex_);
    if (power_ != PowerState::On) {
        throw std::runtime_error("Device must be powered to query supported profiles!");
    }
    return profiles_;
}

bool FakeUvcDevice::getPu(uint32_t control, int32_t& value) {
    record("getPu(" + std::to_string(control) + ")");
    throwIfScripted("getPu");
    std::lock_guard lock(mutex_);
    const auto found = controls_.find(control);
    if (!controlsReady_ || found == controls_.end()) {
        return false;
    }
    value = found->second.value;
    return true;
}

bool FakeUvcDevice::setPu(uint32_t control, int32_t value) {
    record("setPu(" + std::to_string(control) + "," + std::to_string(value) + ")");
    throwIfScripted("setPu");
    std::lock_guard lock(mutex_);
    const auto found = controls_.find(control);
    if (!controlsReady_ || found == controls_.end() || value < found->second.min || value > found->second.max) {
        return false;
    }
    found->second.value = value;
    return true;
}

ControlRange FakeUvcDevice::getPuRange(uint32_t control) {
    record("getPuRange(" + std::to_string(control) + ")");
    throwIfScripted("getPuRange");
    std::lock_guard lock(mutex_);
    const auto found = controls_.find(control);
    if (found == controls_.end()) {
        throw std::runtime_error("unsupported control");
    }
    const Control& c = found->second;
    ControlRange range{bytesOf(c.min), bytesOf(c.max), bytesOf(c.step), bytesOf(c.def)};
    if (shortRanges_.contains(control)) {
        range.step.resize(2);
    }
    return range;
}

void FakeUvcDevice::queueSample(UvcSample sample) {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(sample));
    changed_.notify_all();
}

void FakeUvcDevice::streamContinuously(std::function<UvcSample(uint64_t)> source, double rateHz) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
    rateHz_ = rateHz;
    changed_.notify_all();
}

bool FakeUvcDevice::waitForDeliveries(uint64_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return deliveries_.load() >= count; });
}

uint64_t FakeUvcDevice::deliveries() const { return deliveries_.load(); }
uint64_t FakeUvcDevice::continuations() const { return continuations_.load(); }
uint64_t FakeUvcDevice::unbalancedContinuations() const { return unbalanced_.load(); }

std::vector<std::string> FakeUvcDevice::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void FakeUvcDevice::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void FakeUvcDevice::failNext(const std::string& operation, const std::string& message) {
    std::lock_guard lock(mutex_);
    failures_[operation] = message;
}

void FakeUvcDevice::setControl(uint32_t id, Control control) {
    std::lock_guard lock(mutex_);
    controls_[id] = control;
}

std::optional<int32_t> FakeUvcDevice::controlValue(uint32_t id) const {
    std::lock_guard lock(mutex_);
    const auto found = controls_.find(id);
    if (found == controls_.end()) {
        return std::nullopt;
    }
    return found->second.value;
}

void FakeUvcDevice::setShortRange(uint32_t id) {
    std::lock_guard lock(mutex_);
    shortRanges_.insert(id);
}

void FakeUvcDevice::setControlsReady(bool ready) {
    std::lock_guard lock(mutex_);
    controlsReady_ = ready;
}

bool FakeUvcDevice::nextSample(std::unique_lock<std::mutex>& lock, UvcSample& sample) {
    using Clock = std::chrono::steady_clock;
    for (;;) {
        if (ending_) {
            return false;
        }
        if (callbacksOn_ && !queued_.empty()) {
            sample = std::move(queued_.front());
            queued_.pop_front();
            return true;
        }
        if (callbacksOn_ && source_) {
            if (rateHz_ > 0) {
                const auto period =
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rateHz_));
                if (Clock::now() < nextDue_) {
                    changed_.wait_until(lock, nextDue_);
                    continue;
                }
                nextDue_ = std::max(nextDue_ + period, Clock::now() - period);
            }
            sample = source_(generated_++);
            return true;
        }
        changed_.wait(lock);
    }
}

void FakeUvcDevice::run() {
    for (;;) {
        UvcSample sample;
        {
            std::unique_lock lock(mutex_);
            if (!nextSample(lock, sample)) {
                return;
            }
        }
        deliver(sample);
    }
}

void FakeUvcDevice::deliver(const UvcSample& sample) {
    std::lock_guard delivery(deliveryMutex_);
    StreamProfile profile;
    FrameCallback callback;
    {
        std::lock_guard lock(mutex_);
        if (!callbacksOn_ || ending_) {
            return;  // lost, as on a camera whose callbacks are off
        }
        profile = sample.profile.value_or(*committed_);
        callback = callback_;
    }
    FrameObject object;
    object.frameSize = static_cast<uint32_t>(sample.data.size());
    object.data = sample.data.data();
    if (sample.metadata) {
        object.metadataSize = static_cast<uint8_t>(std::min<size_t>(sample.metadata->size(), 247));
        object.metadata = sample.metadata->data();
    }
    object.systemTimeStamp = sample.systemTimeStamp;
    object.deviceTimeStamp = sample.deviceTimeStamp;
    auto calls = std::make_shared<std::atomic<int>>(0);
    try {
        callback(profile, object, [calls] { ++*calls; });
    } catch (...) {
        // The platform swallows what escapes a callback.
    }
    const int called = calls->load();
    continuations_ += static_cast<uint64_t>(called);
    if (called != 1) {
        ++unbalanced_;
    }
    std::lock_guard lock(mutex_);
    ++deliveries_;
    changed_.notify_all();
}

}  // namespace kxtest
