// Multi-device time synchronisation: one pass over the open cameras with plausibility checks on
// their round trips, and the thread that repeats it.
#include <glog/logging.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>

#include "core/DeviceManager.hpp"
#include "core/SyncDeadline.hpp"

namespace libkxsensor {

namespace {

constexpr uint64_t kLargestRoundTripMs = 50;
constexpr size_t kCamerasForStatistics = 3;
constexpr double kDeviationsAllowed = 2.0;
constexpr uint8_t kRetryPasses = 1;

// The uids of the cameras whose round trip lies more than the allowed deviations from the mean.
std::vector<std::string> outliers(const std::map<std::string, uint64_t>& roundTrips) {
    // Uses the population deviation (divided by n). Round trips 2, 2, 2, 2, 2 and 20 give a mean
    // of 5 and a deviation of about 6.7, so the limit is about 13.4: the last camera lies 15 away
    // and is returned, the others lie 3 away. Equal round trips give a deviation of 0 and, as the
    // comparison is strict, no outlier.
    std::vector<std::string> uids;
    if (roundTrips.size() < kCamerasForStatistics) {
        return uids;
    }
    const double n = static_cast<double>(roundTrips.size());
    double sum = 0;
    for (const auto& [uid, rtt] : roundTrips) {
        sum += static_cast<double>(rtt);
    }
    const double mean = sum / n;
    double squares = 0;
    for (const auto& [uid, rtt] : roundTrips) {
        squares += (static_cast<double>(rtt) - mean) * (static_cast<double>(rtt) - mean);
    }
    const double deviation = std::sqrt(squares / n);
    for (const auto& [uid, rtt] : roundTrips) {
        if (std::fabs(static_cast<double>(rtt) - mean) > kDeviationsAllowed * deviation) {
            uids.push_back(uid);
        }
    }
    return uids;
}

}  // namespace

void DeviceManager::syncDeviceTime(uint8_t retries, const std::vector<std::string>& uids, HeldDevices& held) {
    std::map<std::string, uint64_t> roundTrips;
    std::vector<std::string> retry;
    for (const auto& [uid, entry] : createdDevices_) {
        std::shared_ptr<IDevice> device = entry.device.lock();
        if (!device) {
            continue;
        }
        // Held before any filter, since even a skipped camera's reference may have become the last
        // one. Dropping it here would destroy the device under createdDevicesMutex_, which
        // releaseDevice locks again and which is not recursive.
        held.push_back(device);
        // An empty `uids` selects every open camera.
        if (!uids.empty() && std::find(uids.begin(), uids.end(), uid) == uids.end()) {
            continue;
        }
        if (!device->isSyncDeviceTimeSupported()) {
            continue;
        }
        uint64_t rtt = 0;
        try {
            rtt = device->syncDeviceTime();
        } catch (...) {
            // An exception counts as a round trip of 0, so one failing camera does not stop the
            // pass for the rest.
            rtt = 0;
        }
        const std::string message = "dev-uid@0x" + uid;
        // A failed camera is neither retried nor counted in the statistics. A round trip of 50 ms
        // enters them; 51 ms goes straight to the retry list.
        if (rtt == 0) {
            LOG(ERROR) << message << ", update device time failed!\n";
        } else if (rtt <= kLargestRoundTripMs) {
            LOG(INFO) << message << ", update device time succeeded! round-trip-time=" << rtt << "ms\n";
            roundTrips[uid] = rtt;
        } else {
            LOG(ERROR) << message << ", update device time succeeded, but rtt is too large! round-trip-time=" << rtt
                       << "ms\n";
            retry.push_back(uid);
        }
    }
    const std::vector<std::string> deviating = outliers(roundTrips);
    retry.insert(retry.end(), deviating.begin(), deviating.end());
    if (!retry.empty() && retries != 0) {
        std::fputs("Retry for abnormal devices...\n", stdout);
        std::fflush(stdout);
        // Recurses with the mutex still held. From kRetryPasses = 1 the second pass runs with 0
        // and cannot recurse again; `retry` is not empty here, so it never turns into a pass over
        // all cameras.
        syncDeviceTime(retries - 1, retry, held);
    }
}

void DeviceManager::enableMultiDeviceSync(uint64_t intervalMs) {
    const std::shared_ptr<DeviceManager> self = shared_from_this();  // a device let go here may hold the manager
    std::lock_guard control(syncControlMutex_);
    HeldDevices held;
    {
        std::lock_guard lock(createdDevicesMutex_);
        syncDeviceTime(kRetryPasses, {}, held);
    }
    held.clear();
    {
        std::lock_guard lock(createdDevicesMutex_);
        // Zero is the stop signal for the running loop. It is set under the mutex so the loop
        // cannot miss it between its test and its wait, and the mutex is released before the join
        // because the loop needs it to wake.
        syncInterval_ = 0;
    }
    syncCondition_.notify_all();
    if (syncThread_.joinable()) {
        syncThread_.join();
    }
    {
        std::lock_guard lock(createdDevicesMutex_);
        // Set before the thread starts, as a loop that finds 0 returns at once.
        syncInterval_ = intervalMs;
        if (intervalMs == 0) {
            return;
        }
    }
    // A weak reference keeps the thread from prolonging the manager's life.
    syncThread_ = std::thread([this, weakSelf = weak_from_this()] { runSyncLoop(weakSelf); });
}

// Letting go of the devices of a pass may end the manager on this thread (a device holds it);
// then the manager is not touched again.
void DeviceManager::runSyncLoop(const std::weak_ptr<DeviceManager>& self) {
    for (;;) {
        HeldDevices held;
        {
            std::unique_lock lock(createdDevicesMutex_);
            if (syncInterval_ == 0) {
                return;
            }
            // The deadline is taken afresh each round, so a pass's own duration adds to the
            // period.
            syncCondition_.wait_until(lock, syncDeadline(std::chrono::steady_clock::now(), syncInterval_),
                                      [this] { return syncInterval_ == 0; });
            if (syncInterval_ == 0) {
                return;
            }
            try {
                syncDeviceTime(kRetryPasses, {}, held);
            } catch (const std::exception& e) {
                LOG(ERROR) << "Device time synchronisation failed: " << e.what();
            }
        }
        held.clear();
        // `self` belongs to the thread's function, not to the manager, so it can still be read
        // after the manager is gone.
        if (self.expired()) {
            return;
        }
    }
}

}  // namespace libkxsensor
