// Invoking a request's completion function, or no longer once detached.
#include "platform/libusb/UsbRequestCallback.hpp"

#include <exception>

#include <glog/logging.h>

namespace libkxsensor::pal {

UsbRequestCallback::UsbRequestCallback(Function callback) : callback_(std::move(callback)) {}

UsbRequestCallback::~UsbRequestCallback() { detach(); }

void UsbRequestCallback::detach() {
    if (invokingThread_.load() == std::this_thread::get_id()) {
        detachedDuringCall_ = true;  // mutex_ is held by this very thread's call
        return;
    }
    std::lock_guard lock(mutex_);
    callback_ = nullptr;
}

void UsbRequestCallback::invoke(const std::shared_ptr<UsbRequest>& request) {
    std::lock_guard lock(mutex_);
    if (!callback_) {
        return;
    }
    invokingThread_.store(std::this_thread::get_id());
    try {
        callback_(request);
    } catch (const std::exception& error) {
        LOG(ERROR) << "usb request callback failed: " << error.what();
    }
    invokingThread_.store(std::thread::id{});
    if (detachedDuringCall_) {
        callback_ = nullptr;
    }
}

}  // namespace libkxsensor::pal
