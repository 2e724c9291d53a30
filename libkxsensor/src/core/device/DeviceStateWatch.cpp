// The device-state callbacks and the stop signal that a device shares with its state monitor.
#include "core/device/DeviceStateWatch.hpp"

#include <utility>

namespace libkxsensor {

uint32_t DeviceStateWatch::add(DeviceStateCallback callback) {
    std::lock_guard lock(callbackMutex_);
    callbacks_.emplace(++lastId_, std::move(callback));
    return lastId_;
}

void DeviceStateWatch::remove(uint32_t id) {
    std::lock_guard lock(callbackMutex_);
    callbacks_.erase(id);
}

void DeviceStateWatch::clear() {
    std::lock_guard lock(callbackMutex_);
    callbacks_.clear();
}

bool DeviceStateWatch::hasCallbacks() {
    std::lock_guard lock(callbackMutex_);
    return !callbacks_.empty();
}

std::vector<uint32_t> DeviceStateWatch::ids() {
    std::lock_guard lock(callbackMutex_);
    std::vector<uint32_t> ids;
    for (const auto& [id, callback] : callbacks_) {
        ids.push_back(id);
    }
    return ids;
}

void DeviceStateWatch::report(const DEVICE_STATE& state) {
    std::lock_guard lock(callbackMutex_);
    if (reported_ && state.state == lastState_.state) {
        return;
    }
    for (const auto& [id, callback] : callbacks_) {
        callback(state);
        if (stopped()) {
            return;
        }
    }
    lastState_ = state;
    reported_ = true;
}

bool DeviceStateWatch::waitPeriod(std::chrono::milliseconds period) {
    std::unique_lock lock(wakeMutex_);
    return !wake_.wait_for(lock, period, [this] { return stop_.load(); });
}

void DeviceStateWatch::stop() {
    {
        std::lock_guard lock(wakeMutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

}  // namespace libkxsensor
