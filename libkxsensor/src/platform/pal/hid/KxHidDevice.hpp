#pragma once

// A camera's HID interface over the USB backend.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/pal/hid/HidDevice.hpp"
#include "platform/pal/hid/HidDeviceInfo.hpp"

namespace libkxsensor::pal {

class UsbDevice;
class UsbEndpoint;
class UsbMessenger;
class UsbRequest;
class UsbRequestCallback;

// A camera's HID interface: one interrupt request in flight while anybody listens, every
// completed report handed to each watcher. Reports are delivered outside the device's lock, to
// the watchers registered when the report came; a watcher may start or stop capture from inside
// its call. Held by shared pointers.
class KxHidDevice final : public HidDevice, public std::enable_shared_from_this<KxHidDevice> {
public:
    KxHidDevice(const HidDeviceInfo& info, std::shared_ptr<UsbDevice> usbDevice);
    ~KxHidDevice() override;
    KxHidDevice(const KxHidDevice&) = delete;
    KxHidDevice& operator=(const KxHidDevice&) = delete;

    void startCapture(HidDeviceDataWatcher* watcher) override;
    void stopCapture(HidDeviceDataWatcher* watcher) override;
    void close();

private:
    void open();
    // Hands a completed report to the watchers registered now, outside the lock.
    void deliver(UsbRequest& request);
    void submitAgain();
    bool deliveringOnThisThread() const;
    // With mutex_ held: waits until no other thread delivers; inside a delivery, drops the
    // watcher (all of them when null) from the watchers still to be called.
    void settleDelivery(std::unique_lock<std::mutex>& lock, HidDeviceDataWatcher* removed);

    HidDeviceInfo info_;
    std::shared_ptr<UsbDevice> usbDevice_;
    std::shared_ptr<UsbMessenger> messenger_;
    std::shared_ptr<UsbRequest> request_;
    std::shared_ptr<UsbRequestCallback> requestCallback_;
    std::shared_ptr<UsbEndpoint> interruptEndpoint_;
    bool capturing_ = false;
    std::set<HidDeviceDataWatcher*> watchers_;
    std::mutex mutex_;

    std::vector<HidDeviceDataWatcher*> delivery_;  // the watchers of the report being delivered
    bool delivering_ = false;
    std::thread::id deliveringThread_;
    std::condition_variable deliveryDone_;
    // Set while the request's completion runs; only that thread compares it with itself.
    std::atomic<std::thread::id> completingThread_{};
};

}  // namespace libkxsensor::pal
