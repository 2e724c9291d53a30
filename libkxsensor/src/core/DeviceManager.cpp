// The device manager's life, its list of matched cameras and the opening of cameras.
#include "core/DeviceManager.hpp"

#include <glog/logging.h>

#include <algorithm>
#include <utility>

#include "common/ThreadEnd.hpp"
#include "common/Types.hpp"
#include "core/device/CameraMatching.hpp"
#include "core/device/DeviceFamilies.hpp"

namespace libkxsensor {

namespace {

bool hasUid(const DeviceInfoList& list, const std::string& uid) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::shared_ptr<DeviceInfo>& info) { return info->uid == uid; });
}

}  // namespace

DeviceManager::DeviceManager() : DeviceManager(pal::createPlatform(), deviceFamilies()) {}

DeviceManager::DeviceManager(std::shared_ptr<pal::KxPal> platform, std::vector<DeviceFamily> families)
    : platform_(std::move(platform)), families_(std::move(families)) {
    init();
    LOG(INFO) << "DeviceManager Constrctors done";
}

DeviceManager::~DeviceManager() {
    if (platform_) {
        destroy();
    }
    LOG(INFO) << "DeviceManager Destructors  done";
}

void DeviceManager::init() {
    deviceInfoList_ = queryDeviceInfos();
    deviceWatcher_ = platform_->createDeviceWatcher();
    deviceWatcher_->start([this](pal::KxPalDeviceInfoGroup oldGroup, pal::KxPalDeviceInfoGroup newGroup) {
        onDeviceChanged(std::move(oldGroup), std::move(newGroup));
    });
    LOG(INFO) << "DeviceManager init  done";
}

void DeviceManager::destroy() {
    LOG(INFO) << "DeviceManager destory ...";
    {
        // The watcher's thread may be waiting for the last notification. It must stop waiting,
        // or stopping the watcher from that notification's own thread would never return.
        std::lock_guard lock(callbackMutex_);
        if (notification_) {
            notification_->abandon();
        }
    }
    deviceWatcher_->stop();
    deviceWatcher_.reset();
    platform_.reset();

    std::unique_ptr<DeviceChangedNotification> notification;
    {
        std::lock_guard lock(callbackMutex_);
        notification = std::move(notification_);
    }
    notification.reset();  // joins the callback's thread, unless this is it

    {
        std::lock_guard lock(createdDevicesMutex_);
        syncInterval_ = 0;
    }
    syncCondition_.notify_all();
    joinOrLetGo(syncThread_);  // on its own thread the loop finds the manager gone and ends
    LOG(INFO) << "DeviceManager destory done";
}

DeviceInfoList DeviceManager::queryDeviceInfos() {
    std::lock_guard lock(deviceInfoMutex_);
    deviceInfoList_.clear();
    pal::KxPalDeviceInfoGroup group;
    group.hidInfos = platform_->queryHidDeviceInfo();
    group.usbInfos = platform_->queryUsbDeviceInfo();
    group.uvcInfos = platform_->queryUvcDeviceInfo();
    LOG(INFO) << "queryUvcDevices: size = " << group.uvcInfos.size();
    LOG(INFO) << "queryHidDevices: size = " << group.hidInfos.size();
    LOG(INFO) << "queryVendorDevices: size = " << group.usbInfos.size();

    const std::vector<MatchedFamily> families = matchEveryFamily(group);
    deviceInfoList_ = allCameras(families);
    if (deviceInfoList_.empty()) {
        LOG(INFO) << "No device matched!";
    } else {
        LOG(INFO) << "Devices matched:";
        for (const MatchedFamily& family : families) {
            if (!family.cameras.empty()) {
                LOG(INFO) << "  - " << family.name << " = " << family.cameras.size();
            }
        }
    }
    return deviceInfoList_;
}

DeviceInfoList DeviceManager::getDeviceInfoList() {
    std::lock_guard lock(deviceInfoMutex_);
    if (deviceInfoList_.empty()) {
        queryDeviceInfos();
    }
    return deviceInfoList_;
}

std::shared_ptr<IDevice> DeviceManager::createDevice(std::shared_ptr<DeviceInfo> info) {
    LOG(INFO) << "DeviceManager  createDevice...";
    const uint64_t ticket = reserveUid(info->uid);
    std::shared_ptr<IDevice> device;
    try {
        std::lock_guard lock(deviceInfoMutex_);
        if (!hasUid(deviceInfoList_, info->uid)) {
            throw invalid_value_exception("Trying to create a device that doesn\u2019t exist or removed!");
        }
        device = makeDevice(info);
    } catch (...) {
        settleUid(info->uid, ticket, nullptr);
        throw;
    }
    settleUid(info->uid, ticket, device);
    return device;
}

std::shared_ptr<IDevice> DeviceManager::makeDevice(const std::shared_ptr<DeviceInfo>& info) {
    const auto family = std::find_if(families_.begin(), families_.end(),
                                     [&](const DeviceFamily& candidate) { return hasPid(candidate.pids, info->pid); });
    if (family == families_.end() || !family->make) {
        return nullptr;
    }
    return family->make(shared_from_this(), platform_, info);
}

// The uid is taken at the test, so two threads cannot both open one camera.
uint64_t DeviceManager::reserveUid(const std::string& uid) {
    std::lock_guard lock(createdDevicesMutex_);
    if (createdDevices_.contains(uid)) {
        throw invalid_value_exception("Trying to create a device that you've already created!");
    }
    const uint64_t ticket = nextTicket_++;
    createdDevices_.emplace(uid, OpenDevice{{}, ticket});
    return ticket;
}

// Records the device in the entry the ticket made, or frees the uid when there is none: a
// product id without a device class blocks nothing. An entry a failed device already let go,
// or one that another call made since, is left alone.
void DeviceManager::settleUid(const std::string& uid, uint64_t ticket, const std::shared_ptr<IDevice>& device) {
    std::lock_guard lock(createdDevicesMutex_);
    const auto entry = createdDevices_.find(uid);
    if (entry == createdDevices_.end() || entry->second.ticket != ticket) {
        return;
    }
    if (device) {
        entry->second.device = device;
    } else {
        createdDevices_.erase(entry);
    }
}

void DeviceManager::releaseDevice(std::shared_ptr<DeviceInfo> info) {
    std::lock_guard lock(createdDevicesMutex_);
    const auto entry = createdDevices_.find(info->uid);
    if (entry != createdDevices_.end() && entry->second.device.expired()) {
        createdDevices_.erase(entry);
    }
}

}  // namespace libkxsensor
