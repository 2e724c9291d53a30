// The device-tick to millisecond conversion, with 32-bit counters unwrapped.
#include "core/sensor/DeviceClock.hpp"

#include <glog/logging.h>

namespace libkxsensor {

namespace {
constexpr uint32_t kHalfRange = 0x80000000u;
}

void DeviceClock::setConversion(uint32_t frequency, uint32_t offset) {
    if (frequency == 0) {
        LOG(WARNING) << "Timestamp conversion with clock frequency 0 ignored";
        return;
    }
    std::lock_guard lock(mutex_);
    frequency_ = frequency;
    offset_ = offset;
}

uint64_t DeviceClock::toMilliseconds(uint32_t ticks) {
    std::lock_guard lock(mutex_);
    // From 0xFFFFFF00 to 0x100 the step back is 0xFFFFFE00, over half the range, so a wrap is
    // counted; from 5000 to 4990 it is 10, a late sample.
    if (seen_ && ticks < lastTicks_ && lastTicks_ - ticks > kHalfRange) {
        ++wraps_;
    }
    seen_ = true;
    lastTicks_ = ticks;
    const uint64_t unwrapped = (wraps_ << 32) | ticks;
    // Multiplies before dividing to keep fractions of a second: 2500 ticks at 1000 Hz with offset
    // 50 give 2550.
    return uint64_t{offset_} + unwrapped * 1000 / frequency_;
}

}  // namespace libkxsensor
