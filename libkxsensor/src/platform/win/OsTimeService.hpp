#pragma once

// The platform's wall clock, following the system time.

#include "platform/pal/TimeService.hpp"

namespace libkxsensor::pal {

// The system's wall clock: it follows changes of the system time.
class OsTimeService : public TimeService {
public:
    uint64_t getTime() override;
};

}  // namespace libkxsensor::pal
