// The recording device-changed callback of the device manager's tests.
#include "kxtest/NotificationRecorder.hpp"

namespace kxtest {

std::vector<std::string> uids(const std::vector<std::shared_ptr<libkxsensor::DeviceInfo>>& infos) {
    std::vector<std::string> result;
    for (const auto& info : infos)
        result.push_back(info->uid);
    return result;
}

libkxsensor::DeviceChangedCallback NotificationRecorder::callback() {
    return [this](std::vector<std::shared_ptr<libkxsensor::DeviceInfo>> removed,
                  std::vector<std::shared_ptr<libkxsensor::DeviceInfo>> added) {
        {
            std::lock_guard lock(mutex_);
            notifications_.push_back({std::move(removed), std::move(added), std::this_thread::get_id()});
            arrived_.notify_all();
        }
        gate.wait();
    };
}

bool NotificationRecorder::waitFor(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return notifications_.size() >= count; });
}

std::vector<Notification> NotificationRecorder::notifications() const {
    std::lock_guard lock(mutex_);
    return notifications_;
}

}  // namespace kxtest
