#pragma once

// Turns a sensor's device time stamps into milliseconds.

#include <cstdint>
#include <mutex>

namespace libkxsensor {

// Turns a sensor's device time stamps into milliseconds: offset + ticks * 1000 / frequency, in
// unsigned 64-bit integer arithmetic. The device's counter is 32 bits wide; a step back by more
// than half its range is taken as a wrap, so converted time stamps keep running forward.
// Thread-safe: the conversion is set from application threads while samples are converted.
class DeviceClock {
public:
    static constexpr uint32_t kDefaultFrequency = 1000;

    // A frequency of 0 is ignored (logged at WARNING); the previous conversion stays.
    void setConversion(uint32_t frequency, uint32_t offset);
    uint64_t toMilliseconds(uint32_t ticks);

private:
    std::mutex mutex_;
    uint32_t frequency_ = kDefaultFrequency;
    uint32_t offset_ = 0;
    bool seen_ = false;
    uint32_t lastTicks_ = 0;
    uint64_t wraps_ = 0;
};

}  // namespace libkxsensor
