// The device-state callbacks and the stop signal that a device shares with its state monitor.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "core/device/IDevice.hpp"

namespace libkxsensor {

// Held by a device and by its monitor thread, so that a callback may drop the device's last
// reference: the device then ends on the monitor's thread, and the monitor, still holding the
// watch, ends without touching the device again.
//
// Locks: callbackMutex_ (the callbacks and the last state, held while the callbacks run) and
// wakeMutex_ (the monitor's wait) are never held together.
class DeviceStateWatch {
public:
    uint32_t add(DeviceStateCallback callback);
    void remove(uint32_t id);
    void clear();
    bool hasCallbacks();
    std::vector<uint32_t> ids();

    // Calls the callbacks, in id order, with the first state and with each change of code;
    // stops early when a callback ends the monitor. A callback that throws stores nothing, so
    // that the next state is reported again; its exception goes on to the caller.
    void report(const DEVICE_STATE& state);

    // Waits one period; false at once when the monitor is to end.
    bool waitPeriod(std::chrono::milliseconds period);
    void stop();
    bool stopped() const { return stop_.load(); }

private:
    std::mutex callbackMutex_;
    std::map<uint32_t, DeviceStateCallback> callbacks_;
    uint32_t lastId_ = 0;
    DEVICE_STATE lastState_{};
    bool reported_ = false;

    std::atomic<bool> stop_{false};
    std::mutex wakeMutex_;
    std::condition_variable wake_;
};

}  // namespace libkxsensor
