#pragma once

// The platform's watcher of camera interfaces coming and going.

#include <functional>

#include "platform/pal/KxPalDeviceInfoGroup.hpp"

namespace libkxsensor::pal {

// Called with the interface lists from before a change and from after it, in that order.
using PalDeviceChangedCallback = std::function<void(KxPalDeviceInfoGroup, KxPalDeviceInfoGroup)>;

// Tells its callback when camera interfaces come and go.
class PalDeviceWatcher {
public:
    // Raises wrong_api_call_sequence_exception when the watcher runs already.
    virtual void start(PalDeviceChangedCallback callback) = 0;
    // Once it returns, the callback is not called again until the next start.
    virtual void stop() = 0;
    virtual ~PalDeviceWatcher() = default;
};

}  // namespace libkxsensor::pal
