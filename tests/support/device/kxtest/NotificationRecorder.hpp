// A device-changed callback that keeps every notification and lets a test wait for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/DeviceChangedNotification.hpp"
#include "kxtest/Gate.hpp"

namespace kxtest {

struct Notification {
    std::vector<std::shared_ptr<libkxsensor::DeviceInfo>> removed;
    std::vector<std::shared_ptr<libkxsensor::DeviceInfo>> added;
    std::thread::id thread;
};

// The uids of the records, in order.
std::vector<std::string> uids(const std::vector<std::shared_ptr<libkxsensor::DeviceInfo>>& infos);

class NotificationRecorder {
public:
    // Records the notification, then passes `gate`.
    libkxsensor::DeviceChangedCallback callback();

    bool waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    std::vector<Notification> notifications() const;

    Gate gate{Gate::Initially::Open};

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<Notification> notifications_;
};

}  // namespace kxtest
