// One run of the application's device-changed callback, on a thread of its own.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/device/DeviceInfo.hpp"

namespace libkxsensor {

// Called with the cameras that left, then the cameras that arrived.
using DeviceChangedCallback =
    std::function<void(std::vector<std::shared_ptr<DeviceInfo>>, std::vector<std::shared_ptr<DeviceInfo>>)>;

// The thread owns what it was handed and lets go of all of it before it counts as ended, so
// whatever the callback held (possibly the last reference to the manager) is gone by then. An
// exception the callback lets escape is logged at ERROR.
class DeviceChangedNotification {
public:
    DeviceChangedNotification(DeviceChangedCallback callback, std::vector<std::shared_ptr<DeviceInfo>> removed,
                              std::vector<std::shared_ptr<DeviceInfo>> added);
    // Joins the thread; on the thread itself it lets the thread end on its own.
    ~DeviceChangedNotification();
    DeviceChangedNotification(const DeviceChangedNotification&) = delete;
    DeviceChangedNotification& operator=(const DeviceChangedNotification&) = delete;

    // Waits until the thread has ended, or until abandon; true when it ended.
    bool waitUntilEnded();
    // Ends every wait, now and later; the thread goes on by itself.
    void abandon();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
        bool abandoned = false;
    };

    const std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace libkxsensor
