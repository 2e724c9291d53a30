#pragma once

// The platform's HID device interface and the watchers of its reports.

#include <cstdint>

namespace libkxsensor::pal {

// A listener for the reports of a HID device. Reports arrive on the USB event thread; the bytes
// are valid only during the call.
class HidDeviceDataWatcher {
public:
    virtual ~HidDeviceDataWatcher() = default;
    virtual void onData(const uint8_t* data, uint32_t length) = 0;
};

class HidDevice {
public:
    virtual ~HidDevice() = default;
    // Removes the watcher; the last one stops the reports. Once it returns, the watcher is not
    // called again.
    virtual void stopCapture(HidDeviceDataWatcher* watcher) = 0;
    // Adds the watcher; the first one starts the reports. Throws std::runtime_error when the
    // reports cannot be started.
    virtual void startCapture(HidDeviceDataWatcher* watcher) = 0;
};

}  // namespace libkxsensor::pal
