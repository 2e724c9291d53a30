#pragma once

// The time base of the command protocol's device time stamps, and the host clock.

#include <cstdint>

namespace libkxsensor {

// Device time stamps of the command protocol count milliseconds from one process-wide base:
// the host time when the first protocol object was made, rounded down to a multiple of
// 1,000,000 ms; 0 before that.
int64_t deviceTimeBase();
// Sets the base unless it is set already.
void initDeviceTimeBase();

// Milliseconds since 1970-01-01 UTC from the system clock.
int64_t hostTimeMs();
// Host time on the protocol's scale: hostTimeMs() - deviceTimeBase().
uint64_t protocolTimeMs();

}  // namespace libkxsensor
