// The request callback: detaching while it runs or from inside it, and exceptions it throws.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/libusb/UsbRequestCallback.hpp"

namespace {

using libkxsensor::pal::UsbRequest;
using libkxsensor::pal::UsbRequestCallback;

// Checks how invoke and detach of UsbRequestCallback work together. A detach from another thread
// has to block until the running call returns, while one made inside the call must return at once,
// and after either a later invoke does nothing. An exception thrown by the wrapped function must
// not leave invoke.
TEST(UsbRequestCallback, DetachWaitsForARunningCallAndStopsLaterOnes) {
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    UsbRequestCallback callback([&](std::shared_ptr<UsbRequest>) {
        inside = true;
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ++calls;
    });
    std::thread caller([&] { callback.invoke(nullptr); });
    // Detaching before the call has begun would let detach win, and calls would stay 0.
    while (!inside) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::atomic<bool> detached{false};
    std::thread detacher([&] {
        callback.detach();
        detached = true;
    });
    // Gives the detacher time to reach its wait; a late start of that thread cannot make the check
    // below fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(detached);  // the call is still running
    release = true;
    caller.join();
    detacher.join();
    EXPECT_EQ(calls, 1);
    callback.invoke(nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(UsbRequestCallback, DetachFromInsideTheCallTakesEffectWhenItReturns) {
    int calls = 0;
    // Declared before the lambda, which captures it by reference to reach the object that is
    // calling it.
    std::unique_ptr<UsbRequestCallback> callback;
    callback = std::make_unique<UsbRequestCallback>([&](std::shared_ptr<UsbRequest>) {
        ++calls;
        callback->detach();
    });
    callback->invoke(nullptr);
    callback->invoke(nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(UsbRequestCallback, AnExceptionOfTheCallStaysInside) {
    UsbRequestCallback callback([](std::shared_ptr<UsbRequest>) { throw std::runtime_error("watcher failed"); });
    EXPECT_NO_THROW(callback.invoke(nullptr));
}

}  // namespace
