// The device-state monitor of the families that run one.
#include <exception>

#include <glog/logging.h>

#include "core/device/AbstractDevice.hpp"

namespace libkxsensor {

void AbstractDevice::startDeviceStateMonitor(std::chrono::milliseconds period) {
    startStateMonitor([this, period] { monitorDeviceState(period); });
}

void AbstractDevice::monitorDeviceState(std::chrono::milliseconds period) {
    bool notified = false;
    while (!stopMonitor_.load()) {
        bool registered = false;
        {
            std::lock_guard lock(callbackMutex_);
            registered = !stateCallbacks_.empty();
        }
        if (registered) {
            // A failed read or callback stores nothing, so the next good read notifies again.
            try {
                const DEVICE_STATE state = getDeviceState();
                std::lock_guard lock(callbackMutex_);
                if (!notified || state.state != lastState_.state) {
                    for (const auto& [id, callback] : stateCallbacks_) {
                        callback(state);
                    }
                    lastState_ = state;
                    notified = true;
                }
            } catch (...) {
                LOG(ERROR) << "get device state failed!";
            }
        }
        if (!waitMonitorPeriod(period)) {
            return;
        }
    }
}

}  // namespace libkxsensor
