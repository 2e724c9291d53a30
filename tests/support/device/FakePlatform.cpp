// The scripted platform and watcher of the device manager's tests.
#include "kxtest/FakePlatform.hpp"

#include <stdexcept>

namespace kxtest {

using namespace libkxsensor::pal;

void ManualWatcher::start(PalDeviceChangedCallback callback) {
    std::lock_guard lock(stateMutex_);
    callback_ = std::move(callback);
    running_ = true;
}

// After a stop from outside a delivery, no callback is running and none will start. Called from
// within the callback it returns at once, and that delivery runs on to its end.
void ManualWatcher::stop() {
    bool insideDelivery = false;
    {
        std::lock_guard lock(stateMutex_);
        running_ = false;
        // The delivering thread already holds deliveryMutex_; locking it again here would
        // deadlock.
        insideDelivery = deliveringThread_ == std::this_thread::get_id();
    }
    if (!insideDelivery) {
        // Locked only to wait for a running delivery. running_ is already false, so a later one
        // turns back.
        std::lock_guard delivery(deliveryMutex_);
    }
}

bool ManualWatcher::deliver(KxPalDeviceInfoGroup oldGroup, KxPalDeviceInfoGroup newGroup) {
    std::lock_guard delivery(deliveryMutex_);
    PalDeviceChangedCallback callback;
    {
        std::lock_guard lock(stateMutex_);
        if (!running_) {
            return false;
        }
        // The callback is copied and the state lock released before the call, so that it may call
        // stop(), which takes the same lock.
        callback = callback_;
        deliveringThread_ = std::this_thread::get_id();
        ++deliveries_;
    }
    callback(std::move(oldGroup), std::move(newGroup));
    std::lock_guard lock(stateMutex_);
    // Cleared while deliveryMutex_ is still held; otherwise a later stop() on this thread would
    // take itself for one inside a delivery and not wait.
    deliveringThread_ = {};
    return true;
}

size_t ManualWatcher::deliveries() const {
    std::lock_guard lock(stateMutex_);
    return deliveries_;
}

void FakePlatform::setGroup(KxPalDeviceInfoGroup group) {
    std::lock_guard lock(mutex_);
    group_ = std::move(group);
}

KxPalDeviceInfoGroup FakePlatform::group() const {
    std::lock_guard lock(mutex_);
    return group_;
}

bool FakePlatform::plug(KxPalDeviceInfoGroup group) {
    KxPalDeviceInfoGroup old = this->group();
    // The new group is in place before the watcher reports it, so a query from the callback
    // already sees it. It stays in place even when nobody is told and the result is false.
    setGroup(group);
    const std::shared_ptr<ManualWatcher> current = watcher();
    return current && current->deliver(std::move(old), std::move(group));
}

std::shared_ptr<ManualWatcher> FakePlatform::watcher() const {
    std::lock_guard lock(mutex_);
    return watcher_;
}

std::vector<UvcDeviceInfo> FakePlatform::queryUvcDeviceInfo() { return group().uvcInfos; }
std::vector<UsbDeviceInfo> FakePlatform::queryUsbDeviceInfo() { return group().usbInfos; }
std::vector<HidDeviceInfo> FakePlatform::queryHidDeviceInfo() { return group().hidInfos; }

std::shared_ptr<PalDeviceWatcher> FakePlatform::createDeviceWatcher() {
    std::lock_guard lock(mutex_);
    // Each call replaces the watcher, so plug() reaches only the latest.
    watcher_ = std::make_shared<ManualWatcher>();
    return watcher_;
}

std::shared_ptr<UvcDevice> FakePlatform::createUvcDevice(UvcDeviceInfo) {
    throw std::runtime_error("the fake platform opens no UVC device");
}
std::shared_ptr<HidDevice> FakePlatform::createHidDevice(HidDeviceInfo) { return nullptr; }
std::shared_ptr<VendorDevice> FakePlatform::createUsbDevice(UsbDeviceInfo) { return nullptr; }
std::shared_ptr<TimeService> FakePlatform::createTimeService() { return nullptr; }
std::string FakePlatform::queryUsbDescriptors(uint16_t, uint16_t, const std::string&, std::string&) { return ""; }

}  // namespace kxtest
