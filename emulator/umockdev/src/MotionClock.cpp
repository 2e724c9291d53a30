// The thread that hands an emulated device its motion reports at the report rate.
#include "kxemu/MotionClock.hpp"

#include <chrono>
#include <utility>

namespace kxemu {

MotionClock::~MotionClock() { stop(); }

// The old thread must be joined first, because assigning to a joinable std::thread terminates the
// program. running_ is set before the thread starts, or run could leave its loop at once.
void MotionClock::start(const MotionReportSettings& settings, ReportDue reportDue) {
    stop();
    running_ = true;
    thread_ = std::thread(&MotionClock::run, this, settings, std::move(reportDue));
}

void MotionClock::stop() {
    running_ = false;
    if (thread_.joinable()) {
        thread_.join();
    }
}

// Deadlines are counted from the start, so delays do not add up. At 200 Hz the period is 5 ms and
// index 2 is due at 15 ms. A stop during the sleep still lets that one report out.
void MotionClock::run(MotionReportSettings settings, ReportDue reportDue) {
    const auto period = std::chrono::duration<double>(1.0 / settings.rateHz);
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t index = 0; running_; ++index) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  period * static_cast<double>(index + 1)));
        reportDue(encodeMotionReport(motionSample(index, settings)));
    }
}

}  // namespace kxemu
