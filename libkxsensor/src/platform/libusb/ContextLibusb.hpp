#pragma once

// One libusb context with its device list and event thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include <libusb.h>

namespace libkxsensor::pal {

// One libusb context: the device list the enumeration walks and the event thread on which
// asynchronous transfers complete. The context is the event thread's first user; every open
// interface handle adds one.
class UsbContext {
public:
    UsbContext();
    ~UsbContext();
    UsbContext(const UsbContext&) = delete;
    UsbContext& operator=(const UsbContext&) = delete;

    void startEventHandler();
    void stopEventHandler();

    // Device list of the last refresh; callers hold the enumeration's lock.
    int64_t deviceCount() const;
    libusb_device* getDevice(uint8_t index) const;
    void refreshDeviceList();

    // Null when libusb_init failed.
    libusb_context* nativeContext() const { return ctx_; }
    // True on the event thread, where libusb cannot close a device handle.
    bool onEventThread() const { return eventThreadId_.load() == std::this_thread::get_id(); }
    int32_t eventHandlerUsers() const;
    bool eventThreadRunning() const;

    // libusb contexts of this class not yet ended. One destroyed on its own event thread ends
    // shortly after, when that thread leaves libusb.
    static int liveNativeContexts();

private:
    // What the event thread reads. It lives as long as the thread does, so a thread that had
    // to be detached (the last user let go on the event thread itself) still finds its flag.
    struct EventLoop {
        libusb_context* ctx = nullptr;
        int stopRequested = 0;  // handed to libusb as the completion flag
        bool exitContextWhenDone = false;
    };

    static void runEventLoop(const std::shared_ptr<EventLoop>& loop);
    // With mutex_ held. A stop on the event thread itself cannot join: the thread is retired and
    // joined later by another thread.
    void stopEventThreadLocked();
    void joinRetiredThreadLocked();
    void fetchDeviceList();
    void freeDeviceList();

    libusb_context* ctx_ = nullptr;
    int64_t count_ = 0;
    libusb_device** list_ = nullptr;
    mutable std::mutex mutex_;
    int32_t handlerUsers_ = 0;
    std::shared_ptr<EventLoop> loop_;
    std::thread eventThread_;
    std::atomic<std::thread::id> eventThreadId_{};
    std::shared_ptr<EventLoop> retiredLoop_;
    std::thread retiredThread_;
};

}  // namespace libkxsensor::pal
