// When the next repetition of the device time synchronisation is due.
#pragma once

#include <chrono>
#include <cstdint>

namespace libkxsensor {

// `now` plus the interval in milliseconds; the clock's last moment for an interval that reaches
// past it, so no interval overflows into a deadline that has passed.
std::chrono::steady_clock::time_point syncDeadline(std::chrono::steady_clock::time_point now, uint64_t intervalMs);

}  // namespace libkxsensor
