#pragma once

#include <memory>
#include <thread>

#include "platform/pal/KxPal.hpp"

namespace libkxsensor::pal {

// The platform over Media Foundation and libusb. COM (multithreaded apartment, on the creating
// thread) and Media Foundation stay started while it lives; its destruction, on whatever thread
// drops the last reference, stops Media Foundation and drops the process's hold on the USB
// context. COM is uninitialised only when that is the creating thread and its initialisation
// succeeded: the apartment of any other thread is never touched, and a creating thread in
// another apartment keeps it. Made by createPlatform, always owned by a shared pointer: the UVC
// devices it makes hold it.
class WmfPal : public KxPal, public std::enable_shared_from_this<WmfPal> {
public:
    WmfPal();
    ~WmfPal() override;
    WmfPal(const WmfPal&) = delete;
    WmfPal& operator=(const WmfPal&) = delete;

    // Raises std::bad_weak_ptr on an object that no shared pointer owns.
    std::shared_ptr<UvcDevice> createUvcDevice(UvcDeviceInfo info) override;
    // Every listed interface is completed with serial, USB version and hub id from the USB tree
    // as far as the lookup gets; one whose lookup raises is left out.
    std::vector<UvcDeviceInfo> queryUvcDeviceInfo() override;
    std::shared_ptr<HidDevice> createHidDevice(HidDeviceInfo info) override;
    std::vector<HidDeviceInfo> queryHidDeviceInfo() override;
    std::vector<UsbDeviceInfo> queryUsbDeviceInfo() override;
    std::shared_ptr<VendorDevice> createUsbDevice(UsbDeviceInfo info) override;
    std::shared_ptr<TimeService> createTimeService() override;
    std::shared_ptr<PalDeviceWatcher> createDeviceWatcher() override;
    std::string queryUsbDescriptors(uint16_t vid, uint16_t pid, const std::string& uid, std::string& hubId) override;

private:
    const std::thread::id creatingThread_ = std::this_thread::get_id();
    bool comStarted_ = false;
    bool mediaFoundationStarted_ = false;
};

}  // namespace libkxsensor::pal
