#pragma once

// The completion function of a USB request, which its owner can detach.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace libkxsensor::pal {

class UsbRequest;

// The completion function of a request, shared by the request and its owner. Once detach has
// returned, no call is running or will start; a detach from inside the call itself takes
// effect when the call returns.
class UsbRequestCallback {
public:
    using Function = std::function<void(std::shared_ptr<UsbRequest>)>;

    explicit UsbRequestCallback(Function callback);
    ~UsbRequestCallback();
    UsbRequestCallback(const UsbRequestCallback&) = delete;
    UsbRequestCallback& operator=(const UsbRequestCallback&) = delete;

    void detach();
    // Calls the function unless detached; the request layer runs it on the event thread.
    void invoke(const std::shared_ptr<UsbRequest>& request);

private:
    Function callback_;
    std::mutex mutex_;
    std::atomic<std::thread::id> invokingThread_{};
    bool detachedDuringCall_ = false;
};

}  // namespace libkxsensor::pal
