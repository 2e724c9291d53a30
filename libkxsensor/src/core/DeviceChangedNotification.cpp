// The thread that runs one device-changed notification.
#include "core/DeviceChangedNotification.hpp"

#include <glog/logging.h>

#include <exception>

#include "common/ThreadEnd.hpp"

namespace libkxsensor {

DeviceChangedNotification::DeviceChangedNotification(DeviceChangedCallback callback,
                                                     std::vector<std::shared_ptr<DeviceInfo>> removed,
                                                     std::vector<std::shared_ptr<DeviceInfo>> added)
    : state_(std::make_shared<State>()) {
    // The thread captures its own reference to the state and never this object, because the
    // callback may destroy the notification from within the thread; the steps after the callback
    // must still have a mutex and flags to use.
    thread_ = std::thread([state = state_, callback = std::move(callback), removed = std::move(removed),
                           added = std::move(added)]() mutable {
        try {
            callback(removed, added);
        } catch (const std::exception& e) {
            LOG(ERROR) << "Device changed callback failed: " << e.what();
        } catch (...) {
            LOG(ERROR) << "Device changed callback failed: unknown exception";
        }
        // Destroying the callback here, outside the state's mutex, leaves abandon free to take
        // that mutex if the manager ends as a result.
        callback = nullptr;
        removed.clear();
        added.clear();
        std::lock_guard lock(state->mutex);
        state->ended = true;
        state->changed.notify_all();
    });
}

DeviceChangedNotification::~DeviceChangedNotification() { joinOrLetGo(thread_); }

bool DeviceChangedNotification::waitUntilEnded() {
    {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [this] { return state_->ended || state_->abandoned; });
        // Abandonment wins even when the thread has also ended, and leaves the join to the
        // destructor.
        if (state_->abandoned) {
            return false;
        }
    }
    // A repeated call finds the thread already joined and skips the join, which would otherwise
    // throw.
    if (thread_.joinable()) {
        thread_.join();
    }
    return true;
}

void DeviceChangedNotification::abandon() {
    std::lock_guard lock(state_->mutex);
    state_->abandoned = true;
    state_->changed.notify_all();
}

}  // namespace libkxsensor
