#pragma once

// The hot-plug watcher over device-interface notifications.

#include <memory>
#include <mutex>
#include <thread>

#include "platform/pal/KxPal.hpp"
#include "platform/pal/PalDeviceWatcher.hpp"

namespace libkxsensor::pal {

// The hot-plug watcher: a thread with a message-only window registered for the arrival and
// removal of the device interfaces of five classes. On an arrival it lists the HID, vendor and
// UVC interfaces again; on a removal it drops from its last UVC list the entries whose path
// before its first '{' equals the removed interface's lower-cased name before its first '{',
// and lists the vendor and HID interfaces again. Either way it then calls its callback with the
// lists from before and after. Nothing thrown while a notification is handled leaves the thread:
// it is logged at ERROR and the watcher goes on.
//
// The watcher may be stopped, started again or released from inside its own callback: it never
// joins its own thread, and a run stopped there ends once the callback returns.
class win_event_device_watcher : public PalDeviceWatcher {
public:
    // Takes the first snapshot of the lists through the platform, which must outlive the watcher.
    explicit win_event_device_watcher(KxPal* platform);
    ~win_event_device_watcher() override;
    win_event_device_watcher(const win_event_device_watcher&) = delete;
    win_event_device_watcher& operator=(const win_event_device_watcher&) = delete;

    // Raises wrong_api_call_sequence_exception "Cannot start a running device_watcher" when it runs.
    void start(PalDeviceChangedCallback callback) override;
    void stop() override;

    // What the window procedure works on. The thread holds its own share, so a watcher released
    // on that thread leaves the thread what it needs to end.
    struct Data;

private:
    bool onWatcherThread() const;

    std::thread thread_;
    std::mutex mutex_;  // serialises start, stop and the destructor
    const std::shared_ptr<Data> data_;
};

}  // namespace libkxsensor::pal
