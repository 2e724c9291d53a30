#pragma once

// A device-changed callback that records its calls for tests.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/pal/PalDeviceWatcher.hpp"

namespace kxtest {

struct DeviceChange {
    libkxsensor::pal::KxPalDeviceInfoGroup before;
    libkxsensor::pal::KxPalDeviceInfoGroup after;
};

// A device-changed callback that keeps every call and lets a test wait for a number of them.
// An action, when set, runs inside each call after it was recorded.
class DeviceChangeRecorder {
public:
    libkxsensor::pal::PalDeviceChangedCallback callback();
    void setAction(std::function<void()> action);

    bool waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    std::vector<DeviceChange> changes() const;
    size_t count() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<DeviceChange> changes_;
    std::function<void()> action_;
};

}  // namespace kxtest
