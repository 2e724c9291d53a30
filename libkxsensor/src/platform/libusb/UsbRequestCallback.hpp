#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace libkxsensor::pal {

class UsbRequest;

// The completion functions of a request, shared by the request and its owner: one for a
// transfer that completed and, optionally, one for a transfer that failed (its status tells how;
// a cancelled transfer calls neither). Once detach has returned, no call is running or will
// start; a detach from inside a call itself takes effect when the call returns.
class UsbRequestCallback {
public:
    using Function = std::function<void(std::shared_ptr<UsbRequest>)>;

    explicit UsbRequestCallback(Function completed, Function failed = nullptr);
    ~UsbRequestCallback();
    UsbRequestCallback(const UsbRequestCallback&) = delete;
    UsbRequestCallback& operator=(const UsbRequestCallback&) = delete;

    void detach();
    // Call the completion or the failure function unless detached; the request layer runs them
    // on the event thread.
    void invoke(const std::shared_ptr<UsbRequest>& request);
    void invokeFailure(const std::shared_ptr<UsbRequest>& request);

private:
    void call(Function& function, const std::shared_ptr<UsbRequest>& request);

    Function callback_;
    Function failure_;
    std::mutex mutex_;
    std::atomic<std::thread::id> invokingThread_{};
    bool detachedDuringCall_ = false;
};

}  // namespace libkxsensor::pal
