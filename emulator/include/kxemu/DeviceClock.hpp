#pragma once

// The emulated camera's clock, which the host sets through the command protocol.

#include <chrono>
#include <cstdint>

namespace kxemu {

// A camera's clock in milliseconds: it runs from 0 at power-on until the host sets it.
class DeviceClock {
public:
    struct Reading {
        uint64_t tsp = 0;  // ms
        uint64_t rtt = 0;  // the round trip the host last reported, ms
    };

    DeviceClock();

    // The host's time stamp and round trip; the write reached the device half a round trip later.
    void set(uint64_t tsp, uint64_t rtt);
    Reading read() const;

private:
    std::chrono::steady_clock::time_point setAt_;
    uint64_t valueAtSet_ = 0;
    uint64_t rtt_ = 0;
};

}  // namespace kxemu
