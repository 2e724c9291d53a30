// Setting and reading the emulated camera's clock.
#include "kxemu/DeviceClock.hpp"

namespace kxemu {

DeviceClock::DeviceClock() : setAt_(std::chrono::steady_clock::now()) {}

void DeviceClock::set(uint64_t tsp, uint64_t rtt) {
    setAt_ = std::chrono::steady_clock::now();
    // Adds half the round trip to make up for the time the value spent on its way: 1000 with a
    // round trip of 10 starts at 1005.
    valueAtSet_ = tsp + rtt / 2;
    rtt_ = rtt;
}

DeviceClock::Reading DeviceClock::read() const {
    // The steady clock keeps changes to the host's wall time from moving the camera's time.
    // Elapsed time is added in milliseconds.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - setAt_).count();
    return Reading{valueAtSet_ + static_cast<uint64_t>(elapsed), rtt_};
}

}  // namespace kxemu
