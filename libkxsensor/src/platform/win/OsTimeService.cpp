// The wall clock from the system time, in milliseconds since 1970.
#include "platform/win/OsTimeService.hpp"

#include <chrono>
#include <ratio>

namespace libkxsensor::pal {

uint64_t OsTimeService::getTime() {
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;  // 100 ns
    const Ticks ticks = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
    return static_cast<uint64_t>(static_cast<double>(ticks.count()) / 10000.0);
}

}  // namespace libkxsensor::pal
