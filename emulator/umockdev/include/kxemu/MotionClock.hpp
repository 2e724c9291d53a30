#pragma once

// Paces an emulated device's motion reports: the n-th report falls due at (n + 1) / rate.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "kxemu/MotionReport.hpp"

namespace kxemu {

// Hands the encoded motion reports, from index 0, to a callback on a thread of its own, each when
// it falls due. The callback must not start or stop the clock.
class MotionClock {
public:
    using ReportDue = std::function<void(std::vector<uint8_t> report)>;

    MotionClock() = default;
    ~MotionClock();
    MotionClock(const MotionClock&) = delete;
    MotionClock& operator=(const MotionClock&) = delete;

    // Stops a running clock first.
    void start(const MotionReportSettings& settings, ReportDue reportDue);
    // Waits for the report being handed over, if any; none follows.
    void stop();

private:
    void run(MotionReportSettings settings, ReportDue reportDue);

    std::thread thread_;
    std::atomic<bool> running_{false};
};

}  // namespace kxemu
