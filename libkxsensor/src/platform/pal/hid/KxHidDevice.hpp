#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "common/Constants.hpp"
#include "platform/pal/hid/DelayedCall.hpp"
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
// its call. A failed transfer is submitted again (a stall's halt cleared first), after a pause
// once failures come in a row, until too many in a row end the reports with an ERROR line; a
// device that went ends them too. Held by shared pointers.
//
// Lock order: the request callback's lock, then mutex_, then the retry call's.
class KxHidDevice final : public HidDevice, public std::enable_shared_from_this<KxHidDevice> {
public:
    // How failed transfers are retried; tests shorten the pause.
    struct RetryPolicy {
        unsigned failuresBeforePause = 3;  // in a row, each submitted again at once
        unsigned failuresToGiveUp = 10;    // in a row: the reports end
        std::chrono::milliseconds pause{100};
    };

    KxHidDevice(const HidDeviceInfo& info, std::shared_ptr<UsbDevice> usbDevice);
    ~KxHidDevice() override;
    KxHidDevice(const KxHidDevice&) = delete;
    KxHidDevice& operator=(const KxHidDevice&) = delete;

    void startCapture(HidDeviceDataWatcher* watcher) override;
    void stopCapture(HidDeviceDataWatcher* watcher) override;
    void close();
    void setRetryPolicy(const RetryPolicy& policy);

private:
    void open();
    void onReport(const std::shared_ptr<UsbRequest>& request);
    void onFailure(const UsbRequest& request);
    // Hands a completed report to the watchers registered now, outside the lock.
    void deliver(UsbRequest& request);
    void submitAgain();
    void retryAfterPause();
    // With mutex_ held: submits the request while capturing, unless it is in flight already.
    void submitLocked();
    // Says why the reports end.
    static void logEnd(kx_usb_status status);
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

    RetryPolicy retryPolicy_;
    unsigned failuresInARow_ = 0;
    bool retryPending_ = false;  // a submission after the pause is due
    DelayedCall retry_{[this] { retryAfterPause(); }};
};

}  // namespace libkxsensor::pal
