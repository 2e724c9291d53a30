// The recorder of device-changed callbacks and the wait for a number of them.
#include "kxtest/DeviceChangeRecorder.hpp"

namespace kxtest {

using libkxsensor::pal::KxPalDeviceInfoGroup;

libkxsensor::pal::PalDeviceChangedCallback DeviceChangeRecorder::callback() {
    return [this](KxPalDeviceInfoGroup before, KxPalDeviceInfoGroup after) {
        std::function<void()> action;
        {
            std::lock_guard lock(mutex_);
            changes_.push_back({std::move(before), std::move(after)});
            action = action_;
            arrived_.notify_all();
        }
        if (action) {
            action();
        }
    };
}

void DeviceChangeRecorder::setAction(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    action_ = std::move(action);
}

bool DeviceChangeRecorder::waitFor(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return changes_.size() >= count; });
}

std::vector<DeviceChange> DeviceChangeRecorder::changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
}

size_t DeviceChangeRecorder::count() const {
    std::lock_guard lock(mutex_);
    return changes_.size();
}

}  // namespace kxtest
