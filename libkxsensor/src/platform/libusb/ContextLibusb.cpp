// The libusb context: its device list, and the event thread counted by its users.
#include "platform/libusb/ContextLibusb.hpp"

#include <atomic>

#include <glog/logging.h>

namespace libkxsensor::pal {

namespace {
std::atomic<int> liveContexts{0};

// Counted down after libusb_exit, so a count of zero means that no exit is still running.
void endContext(libusb_context* ctx) {
    libusb_exit(ctx);
    liveContexts.fetch_sub(1);
}
}  // namespace

int UsbContext::liveNativeContexts() { return liveContexts.load(); }

UsbContext::UsbContext() {
    // After a failure the object stays usable but empty: no list is fetched and no thread starts,
    // though users are still counted.
    if (libusb_init(&ctx_) != 0) {
        LOG(ERROR) << "libusb_init failed";
        ctx_ = nullptr;
    } else {
        liveContexts.fetch_add(1);
    }
    fetchDeviceList();
    startEventHandler();
}

UsbContext::~UsbContext() {
    // The listed devices belong to the context, so they go before it ends.
    freeDeviceList();
    std::lock_guard lock(mutex_);
    handlerUsers_ = 0;
    stopEventThreadLocked();
    joinRetiredThreadLocked();
    if (retiredThread_.joinable()) {
        // Destroyed on the event thread, inside libusb's event handling: the thread ends the
        // context itself once it has left it.
        retiredLoop_->exitContextWhenDone = true;
        // A joinable std::thread must not be destroyed. The detached thread keeps its EventLoop
        // through its own shared pointer.
        retiredThread_.detach();
    } else if (ctx_ != nullptr) {
        endContext(ctx_);
    }
}

void UsbContext::startEventHandler() {
    std::lock_guard lock(mutex_);
    if (handlerUsers_ == 0 && ctx_ != nullptr && !eventThread_.joinable()) {
        // A thread retired earlier has to finish before a new one handles events, unless this call
        // runs on it.
        joinRetiredThreadLocked();
        loop_ = std::make_shared<EventLoop>();
        loop_->ctx = ctx_;
        eventThread_ = std::thread(runEventLoop, loop_);
        eventThreadId_.store(eventThread_.get_id());
    }
    ++handlerUsers_;
}

void UsbContext::stopEventHandler() {
    std::lock_guard lock(mutex_);
    if (handlerUsers_ <= 1) {
        stopEventThreadLocked();
    }
    --handlerUsers_;
}

void UsbContext::stopEventThreadLocked() {
    if (!loop_) {
        return;
    }
    // Set before the interrupt, so the woken handler finds it. The flag is a plain int because
    // libusb takes an int pointer; atomic_ref makes the access atomic.
    std::atomic_ref(loop_->stopRequested).store(1);
    libusb_interrupt_event_handler(ctx_);
    // A thread cannot join itself. An earlier retired thread is joined first, since assigning over
    // a joinable std::thread terminates the process. eventThreadId_ keeps its value here, so
    // onEventThread() still holds on this thread.
    if (eventThread_.get_id() == std::this_thread::get_id()) {
        joinRetiredThreadLocked();
        retiredThread_ = std::move(eventThread_);
        retiredLoop_ = loop_;
    } else {
        eventThread_.join();
        // A thread started later may be given the same id.
        eventThreadId_.store(std::thread::id{});
    }
    loop_.reset();
}

void UsbContext::joinRetiredThreadLocked() {
    if (retiredThread_.joinable() && retiredThread_.get_id() != std::this_thread::get_id()) {
        retiredThread_.join();
        retiredLoop_.reset();
    }
}

void UsbContext::runEventLoop(const std::shared_ptr<EventLoop>& loop) {
    while (std::atomic_ref(loop->stopRequested).load() == 0) {
        libusb_handle_events_completed(loop->ctx, &loop->stopRequested);
    }
    // Read once the loop is over, when this thread no longer handles events and may end the
    // context.
    if (loop->exitContextWhenDone) {
        endContext(loop->ctx);
    }
}

int64_t UsbContext::deviceCount() const { return count_; }

// Also covers a missing list, whose count is 0.
libusb_device* UsbContext::getDevice(uint8_t index) const { return index < count_ ? list_[index] : nullptr; }

void UsbContext::refreshDeviceList() {
    freeDeviceList();
    fetchDeviceList();
}

int32_t UsbContext::eventHandlerUsers() const {
    std::lock_guard lock(mutex_);
    return handlerUsers_;
}

bool UsbContext::eventThreadRunning() const {
    std::lock_guard lock(mutex_);
    return eventThread_.joinable();
}

void UsbContext::fetchDeviceList() {
    if (ctx_ == nullptr) {
        return;
    }
    const ssize_t count = libusb_get_device_list(ctx_, &list_);
    if (count < 0) {
        list_ = nullptr;
        count_ = 0;
    } else {
        count_ = count;
    }
}

void UsbContext::freeDeviceList() {
    if (list_ != nullptr) {
        // The 1 drops the list's device references too, so a pointer from getDevice outlives a
        // refresh only if its user took a reference.
        libusb_free_device_list(list_, 1);
        list_ = nullptr;
    }
    count_ = 0;
}

}  // namespace libkxsensor::pal
