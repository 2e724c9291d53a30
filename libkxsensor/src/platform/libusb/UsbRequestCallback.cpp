/*
 * Runs a request's completion or failure function under one mutex, which is also how detach waits
 * for a call in progress on another thread. Exceptions from the functions are logged and go no
 * further.
 */
#include "platform/libusb/UsbRequestCallback.hpp"

#include <exception>

#include <glog/logging.h>

namespace libkxsensor::pal {

UsbRequestCallback::UsbRequestCallback(Function completed, Function failed)
    : callback_(std::move(completed)), failure_(std::move(failed)) {}

UsbRequestCallback::~UsbRequestCallback() { detach(); }

void UsbRequestCallback::detach() {
    // Locking here would deadlock, so the detach is only noted and call() finishes it.
    if (invokingThread_.load() == std::this_thread::get_id()) {
        detachedDuringCall_ = true;  // mutex_ is held by this very thread's call
        return;
    }
    std::lock_guard lock(mutex_);
    callback_ = nullptr;
    failure_ = nullptr;
}

void UsbRequestCallback::invoke(const std::shared_ptr<UsbRequest>& request) { call(callback_, request); }

void UsbRequestCallback::invokeFailure(const std::shared_ptr<UsbRequest>& request) { call(failure_, request); }

void UsbRequestCallback::call(Function& function, const std::shared_ptr<UsbRequest>& request) {
    std::lock_guard lock(mutex_);
    if (!function) {
        return;
    }
    invokingThread_.store(std::this_thread::get_id());
    try {
        function(request);
    } catch (const std::exception& error) {
        LOG(ERROR) << "usb request callback failed: " << error.what();
    } catch (...) {
        LOG(ERROR) << "usb request callback failed";
    }
    invokingThread_.store(std::thread::id{});
    if (detachedDuringCall_) {
        // Cleared only now, because emptying a std::function while it runs would destroy the
        // code's own captures.
        callback_ = nullptr;
        failure_ = nullptr;
    }
}

}  // namespace libkxsensor::pal
