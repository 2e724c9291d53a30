// A platform whose interface lists the test sets and whose watcher the test drives.
#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "platform/pal/KxPal.hpp"

namespace kxtest {

// Stands in for the device watcher: deliver() calls the callback on the caller's thread, as the
// watcher's own thread would; stop() waits for a delivery in flight unless it is called from
// inside it.
class ManualWatcher : public libkxsensor::pal::PalDeviceWatcher {
public:
    void start(libkxsensor::pal::PalDeviceChangedCallback callback) override;
    void stop() override;

    // False when the watcher is not running.
    bool deliver(libkxsensor::pal::KxPalDeviceInfoGroup oldGroup, libkxsensor::pal::KxPalDeviceInfoGroup newGroup);
    // How many deliveries have called the callback so far (also those still inside it).
    size_t deliveries() const;

private:
    mutable std::mutex stateMutex_;
    libkxsensor::pal::PalDeviceChangedCallback callback_;
    size_t deliveries_ = 0;
    bool running_ = false;
    std::thread::id deliveringThread_;
    std::mutex deliveryMutex_;  // held for each delivery; taken after stateMutex_ is released
};

// Devices cannot be opened through it; the device classes of the manager's tests are fakes.
class FakePlatform : public libkxsensor::pal::KxPal {
public:
    // Sets what the queries return from now on.
    void setGroup(libkxsensor::pal::KxPalDeviceInfoGroup group);
    libkxsensor::pal::KxPalDeviceInfoGroup group() const;
    // Sets the new lists and tells the watcher, with the lists before as the old group.
    bool plug(libkxsensor::pal::KxPalDeviceInfoGroup group);
    // The watcher the manager made; null before.
    std::shared_ptr<ManualWatcher> watcher() const;

    std::vector<libkxsensor::pal::UvcDeviceInfo> queryUvcDeviceInfo() override;
    std::vector<libkxsensor::pal::UsbDeviceInfo> queryUsbDeviceInfo() override;
    std::vector<libkxsensor::pal::HidDeviceInfo> queryHidDeviceInfo() override;
    std::shared_ptr<libkxsensor::pal::PalDeviceWatcher> createDeviceWatcher() override;

    std::shared_ptr<libkxsensor::pal::UvcDevice> createUvcDevice(libkxsensor::pal::UvcDeviceInfo) override;
    std::shared_ptr<libkxsensor::pal::HidDevice> createHidDevice(libkxsensor::pal::HidDeviceInfo) override;
    std::shared_ptr<libkxsensor::pal::VendorDevice> createUsbDevice(libkxsensor::pal::UsbDeviceInfo) override;
    std::shared_ptr<libkxsensor::pal::TimeService> createTimeService() override;
    std::string queryUsbDescriptors(uint16_t, uint16_t, const std::string&, std::string&) override;

private:
    mutable std::mutex mutex_;
    libkxsensor::pal::KxPalDeviceInfoGroup group_;
    std::shared_ptr<ManualWatcher> watcher_;
};

}  // namespace kxtest
