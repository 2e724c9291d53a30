// The deadline of the next time synchronisation.
#include "core/SyncDeadline.hpp"

namespace libkxsensor {

std::chrono::steady_clock::time_point syncDeadline(std::chrono::steady_clock::time_point now, uint64_t intervalMs) {
    using Clock = std::chrono::steady_clock;
    // Comparing whole milliseconds before adding keeps the sum in range. The cast drops any
    // fraction, so an interval equal to the remaining count already yields the maximum.
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now);
    if (intervalMs >= static_cast<uint64_t>(remaining.count())) {
        return Clock::time_point::max();
    }
    return now + std::chrono::milliseconds(intervalMs);
}

}  // namespace libkxsensor
