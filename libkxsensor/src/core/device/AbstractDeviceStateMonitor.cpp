// The device-state monitor of the families that run one.
#include <glog/logging.h>

#include "core/device/AbstractDevice.hpp"

namespace libkxsensor {

void AbstractDevice::startDeviceStateMonitor(std::chrono::milliseconds period) {
    // The thread holds the watch: a callback may end the device under it.
    stateMonitor_ = std::thread([this, watch = stateWatch_, period] { monitorDeviceState(*watch, period); });
}

void AbstractDevice::monitorDeviceState(DeviceStateWatch& watch, std::chrono::milliseconds period) {
    while (!watch.stopped()) {
        if (watch.hasCallbacks()) {
            // A failed read or callback stores nothing, so the next good read reports again.
            try {
                watch.report(getDeviceState());
            } catch (...) {
                LOG(ERROR) << "get device state failed!";
            }
        }
        if (!watch.waitPeriod(period)) {
            return;
        }
    }
}

}  // namespace libkxsensor
