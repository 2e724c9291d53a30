// The HID device: the interrupt request, report delivery to watchers, and resubmission.
#include "platform/pal/hid/KxHidDevice.hpp"

#include <algorithm>
#include <stdexcept>

#include <glog/logging.h>
#include <libusb.h>

#include "platform/libusb/UsbDevice.hpp"
#include "platform/libusb/UsbMessenger.hpp"
#include "platform/libusb/UsbRequestCallback.hpp"
#include "platform/libusb/UsbStatus.hpp"

namespace libkxsensor::pal {

namespace {
constexpr uint32_t kResetTimeout = 128;
// How long a stop waits for the cancelled transfer to come back.
constexpr auto kCancelWait = std::chrono::milliseconds(500);

[[noreturn]] void throwSubmitFailure(kx_usb_status status) {
    throw std::runtime_error("failed to submit interrupt request, error: " + usbStatusName(status));
}
}  // namespace

// Construction succeeds even when open() finds nothing usable: request_ then stays null and
// startCapture throws.
KxHidDevice::KxHidDevice(const HidDeviceInfo& info, std::shared_ptr<UsbDevice> usbDevice)
    : info_(info), usbDevice_(std::move(usbDevice)) {
    open();
}

KxHidDevice::~KxHidDevice() {
    close();
    LOG(INFO) << "kxHidDevice destory";
}

void KxHidDevice::open() {
    LOG(INFO) << "kxHid Device open info_.mi=" << info_.mi;
    const auto interface = usbDevice_->getInterface(static_cast<uint8_t>(info_.mi));
    if (!interface) {
        return;
    }
    interruptEndpoint_ = interface->firstEndpoint(LIBUSB_ENDPOINT_IN, LIBUSB_TRANSFER_TYPE_INTERRUPT);
    if (!interruptEndpoint_) {
        return;
    }
    messenger_ = usbDevice_->open(static_cast<uint8_t>(info_.mi));
    if (!messenger_) {
        LOG(ERROR) << "open hid device failed";
        return;
    }
    // Both callbacks hold a bare this, so close() has to detach them before the members they use
    // are gone.
    requestCallback_ =
        std::make_shared<UsbRequestCallback>([this](std::shared_ptr<UsbRequest> request) { onReport(request); },
                                             [this](std::shared_ptr<UsbRequest> request) { onFailure(*request); });
    request_ = messenger_->createRequest(interruptEndpoint_);
    // Room for one packet of the endpoint's maximum size; the same request and buffer serve every
    // report.
    request_->setBuffer(std::vector<uint8_t>(interruptEndpoint_->getMaxPacketSize(), 0));
    request_->setCallback(requestCallback_);
}

void KxHidDevice::setRetryPolicy(const RetryPolicy& policy) {
    std::lock_guard lock(mutex_);
    retryPolicy_ = policy;
}

void KxHidDevice::onReport(const std::shared_ptr<UsbRequest>& request) {
    // A destruction on another thread waits in close() until this call returns; only one on
    // this thread, by a watcher letting the last reference go, could pull the device away.
    // The reference held across the delivery defers that to the release below.
    const std::weak_ptr<KxHidDevice> weak = weak_from_this();
    std::shared_ptr<KxHidDevice> self = weak.lock();
    // Null means the last reference is gone and destruction has begun, so the report is dropped.
    if (!self) {
        return;
    }
    deliver(*request);
    // This may run the destructor on this thread, so only the local weak reference may be used
    // until it shows that the object is still there.
    self.reset();
    if (weak.expired()) {
        return;  // gone, or going on another thread that waits for this call
    }
    submitAgain();
}

void KxHidDevice::onFailure(const UsbRequest& request) {
    std::lock_guard lock(mutex_);
    if (!capturing_) {
        return;
    }
    const kx_usb_status status = request.getStatus();
    // Counts failures in a row only: deliver() sets it back to zero with every completed report.
    ++failuresInARow_;
    if (status == KX_USB_STATUS_NO_DEVICE || failuresInARow_ >= retryPolicy_.failuresToGiveUp) {
        logEnd(status);
        return;
    }
    LOG(WARNING) << "hid interrupt transfer failed, error: " << usbStatusName(status) << "; submitting it again";
    if (status == KX_USB_STATUS_PIPE) {
        messenger_->resetEndpoint(interruptEndpoint_, kResetTimeout);
    }
    // With the default policy failures 1 and 2 are submitted again at once, 3 to 9 wait 100 ms
    // first, and the 10th ends the reports above.
    if (failuresInARow_ < retryPolicy_.failuresBeforePause) {
        submitLocked();
        return;
    }
    // The flag decides whether the retry still happens: stopCapture can clear it without touching
    // the timer, and retryAfterPause then does nothing.
    retryPending_ = true;
    retry_.schedule(retryPolicy_.pause);
}

void KxHidDevice::logEnd(kx_usb_status status) {
    if (status == KX_USB_STATUS_NO_DEVICE) {
        LOG(WARNING) << "hid reports end: the device is gone";
    } else {
        LOG(ERROR) << "hid reports stopped, the interrupt transfer keeps failing, error: " << usbStatusName(status);
    }
}

void KxHidDevice::startCapture(HidDeviceDataWatcher* watcher) {
    LOG(INFO) << "KxHidDevice::startCapture start";
    std::lock_guard lock(mutex_);
    if (!request_) {
        throwSubmitFailure(KX_USB_STATUS_NOT_FOUND);
    }
    // A set, so a watcher added twice is called once per report and is removed by one stopCapture.
    watchers_.insert(watcher);
    if (!capturing_) {
        capturing_ = true;
        failuresInARow_ = 0;
        retryPending_ = false;
        messenger_->resetEndpoint(interruptEndpoint_, kResetTimeout);
        // Submitted with mutex_ held, so a completion on the event thread waits in deliver() until
        // the state here is settled.
        const kx_usb_status status = messenger_->submitRequest(request_);
        LOG(INFO) << "KxHidDevice::submit Request  start";
        if (status != KX_USB_STATUS_SUCCESS) {
            // Nothing runs: a later start begins afresh.
            capturing_ = false;
            watchers_.erase(watcher);
            throwSubmitFailure(status);
        }
    }
    LOG(INFO) << "KxHidDevice::startCapture done";
}

void KxHidDevice::stopCapture(HidDeviceDataWatcher* watcher) {
    LOG(INFO) << "KxHidDevice::stopCapture start";
    std::unique_lock lock(mutex_);
    bool cancel = false;
    if (watchers_.erase(watcher) > 0) {
        // The wait inside releases mutex_, and another thread may add a watcher meanwhile, so the
        // test for an empty set has to come after it.
        settleDelivery(lock, watcher);
        if (watchers_.empty() && capturing_) {
            capturing_ = false;
            retryPending_ = false;
            // Between a completion and its re-submission nothing is in flight; with capturing_
            // clear nothing is submitted again.
            cancel = request_->isActive();
        }
    }
    lock.unlock();
    if (cancel) {
        // Done without mutex_, because the completion callbacks take it: waiting with it held
        // would block the very callback that is to finish.
        messenger_->cancelRequest(request_);
        request_->waitUntilIdle(kCancelWait);
    }
    LOG(INFO) << "KxHidDevice::stopCapture done";
}

void KxHidDevice::close() {
    LOG(INFO) << "KxHidDevice::close()   ";
    bool cancel = false;
    {
        std::unique_lock lock(mutex_);
        watchers_.clear();
        settleDelivery(lock, nullptr);
        // Inside the request's own completion nothing is in flight.
        cancel = capturing_ && request_->isActive();
        capturing_ = false;
        retryPending_ = false;
    }
    if (cancel) {
        messenger_->cancelRequest(request_);
        request_->waitUntilIdle(kCancelWait);
    }
    // Also outside mutex_: stop() waits for a running action, and retryAfterPause needs that mutex
    // to finish.
    retry_.stop();
    if (requestCallback_) {
        requestCallback_->detach();
    }
    // Released last, once the timer has stopped and the callbacks are detached, since both paths
    // use the request and the messenger.
    request_.reset();
    messenger_.reset();
}

bool KxHidDevice::deliveringOnThisThread() const {
    return delivering_ && deliveringThread_ == std::this_thread::get_id();
}

// Keeps the promise that a removed watcher is not called again. A delivery on another thread is
// waited for; on the delivering thread itself that wait would never end, so the pending entries
// are cleared instead.
void KxHidDevice::settleDelivery(std::unique_lock<std::mutex>& lock, HidDeviceDataWatcher* removed) {
    if (!deliveringOnThisThread()) {
        deliveryDone_.wait(lock, [this] { return !delivering_; });
        return;
    }
    // Entries are nulled rather than erased because deliver() is indexing this vector. With A, B,
    // C listed, A removing B from its onData leaves A, null, C, and C is still called.
    for (HidDeviceDataWatcher*& pending : delivery_) {
        if (removed == nullptr || pending == removed) {
            pending = nullptr;
        }
    }
}

void KxHidDevice::deliver(UsbRequest& request) {
    std::unique_lock lock(mutex_);
    failuresInARow_ = 0;
    std::vector<uint8_t>& buffer = request.getBuffer();
    // Keeps the length within the buffer: with 64 bytes, an actual length of -1 becomes 0 and 70
    // becomes 64.
    const auto length = static_cast<uint32_t>(std::clamp<int64_t>(request.getActualLength(), 0, buffer.size()));
    // Submitted again already, by a start after the stop that this completion ended: the report
    // belongs to the stopped capture, and the buffer is in flight once more.
    if (!capturing_ || length == 0 || watchers_.empty() || request.isActive()) {
        return;
    }
    // A copy, so watchers_ may change during the calls; a watcher added meanwhile gets its first
    // report with the next completion.
    delivery_.assign(watchers_.begin(), watchers_.end());
    delivering_ = true;
    deliveringThread_ = std::this_thread::get_id();
    lock.unlock();
    for (size_t i = 0; i < delivery_.size(); ++i) {
        // Read afresh for each turn, since an earlier watcher's call may have nulled this entry.
        if (HidDeviceDataWatcher* watcher = delivery_[i]) {
            // A standard exception from one watcher must neither keep the report from the others
            // nor skip the resubmission that follows.
            try {
                watcher->onData(buffer.data(), length);
            } catch (const std::exception& error) {
                LOG(ERROR) << "hid report watcher failed: " << error.what();
            }
        }
    }
    lock.lock();
    delivering_ = false;
    deliveringThread_ = std::thread::id{};
    // Wakes threads held in settleDelivery, which may then finish removing their watcher.
    deliveryDone_.notify_all();
}

void KxHidDevice::submitAgain() {
    std::lock_guard lock(mutex_);
    submitLocked();
}

// Runs on the retry thread. The flag is checked under mutex_, so a stop that came during the pause
// wins.
void KxHidDevice::retryAfterPause() {
    std::lock_guard lock(mutex_);
    if (retryPending_) {
        retryPending_ = false;
        submitLocked();
    }
}

void KxHidDevice::submitLocked() {
    if (!capturing_ || !messenger_ || request_->isActive()) {
        return;
    }
    // A refused submission does not count as a failed transfer and schedules no retry; only the
    // reason is logged.
    if (const kx_usb_status status = messenger_->submitRequest(request_); status != KX_USB_STATUS_SUCCESS) {
        logEnd(status);
    }
}

}  // namespace libkxsensor::pal
