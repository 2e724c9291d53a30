#pragma once

// The platform's wall clock.

#include <cstdint>

namespace libkxsensor::pal {

class TimeService {
public:
    // Wall-clock time in milliseconds since 1970-01-01 00:00 UTC.
    virtual uint64_t getTime() = 0;
    virtual ~TimeService() = default;
};

}  // namespace libkxsensor::pal
