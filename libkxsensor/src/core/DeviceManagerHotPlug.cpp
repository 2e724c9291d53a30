// The device manager's side of hot-plug: the new list of cameras and the application's
// device-changed notification.
#include <glog/logging.h>

#include <algorithm>
#include <utility>

#include "core/DeviceManager.hpp"
#include "core/device/CameraMatching.hpp"

namespace libkxsensor {

namespace {

bool hasEqual(const DeviceInfoList& list, const DeviceInfo& info) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::shared_ptr<DeviceInfo>& entry) { return *entry == info; });
}

bool isDeviceListChanged(const DeviceInfoList& oldList, const DeviceInfoList& newList) {
    if (oldList.size() != newList.size()) {
        return true;
    }
    return std::any_of(oldList.begin(), oldList.end(),
                       [&](const std::shared_ptr<DeviceInfo>& entry) { return !hasEqual(newList, *entry); });
}

// The entries of `from` with no equal entry in `other`, in the order of `from`.
DeviceInfoList subtractDeviceInfos(const DeviceInfoList& from, const DeviceInfoList& other) {
    DeviceInfoList rest;
    std::copy_if(from.begin(), from.end(), std::back_inserter(rest),
                 [&](const std::shared_ptr<DeviceInfo>& entry) { return !hasEqual(other, *entry); });
    return rest;
}

}  // namespace

void DeviceManager::setDeviceChangedCallback(DeviceChangedCallback callback) {
    std::lock_guard lock(callbackMutex_);
    deviceChangedCallback_ = std::move(callback);
}

// Only the watcher's thread replaces the notification, so the one it waits for stays.
bool DeviceManager::waitForLastNotification() {
    DeviceChangedNotification* last = nullptr;
    {
        std::lock_guard lock(callbackMutex_);
        last = notification_.get();
    }
    return last == nullptr || last->waitUntilEnded();
}

void DeviceManager::onDeviceChanged(pal::KxPalDeviceInfoGroup, pal::KxPalDeviceInfoGroup newGroup) {
    if (!waitForLastNotification()) {
        return;  // the manager is going away
    }
    const DeviceInfoList newList = allCameras(matchEveryFamily(newGroup));
    DeviceInfoList oldList;
    {
        std::lock_guard lock(deviceInfoMutex_);
        oldList = std::exchange(deviceInfoList_, newList);
    }
    if (!isDeviceListChanged(oldList, newList)) {
        return;
    }
    DeviceInfoList removed = subtractDeviceInfos(oldList, newList);
    DeviceInfoList added = subtractDeviceInfos(newList, oldList);
    if (removed.empty() && added.empty()) {
        return;
    }
    std::lock_guard lock(callbackMutex_);
    if (!deviceChangedCallback_) {
        return;
    }
    LOG(INFO) << "device list changed: removed=" << removed.size() << ", added=" << added.size()
              << ", current=" << newList.size();
    notification_ =
        std::make_unique<DeviceChangedNotification>(deviceChangedCallback_, std::move(removed), std::move(added));
}

}  // namespace libkxsensor
