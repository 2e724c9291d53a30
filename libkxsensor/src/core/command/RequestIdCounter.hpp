#pragma once

// The request id that every command-protocol request takes.

#include <cstdint>

namespace libkxsensor {

// The process-wide request id: every protocol object takes the current value for a request and
// advances it by one (65535 wraps to 0), atomically.
uint16_t nextRequestId();

}  // namespace libkxsensor
