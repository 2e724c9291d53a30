// The process-wide base of protocol time stamps and the host clock in milliseconds.
#include "core/command/DeviceTimeBase.hpp"

#include <atomic>
#include <chrono>

namespace libkxsensor {

namespace {
constexpr int64_t kBaseGranularityMs = 1000000;
std::atomic<int64_t> base{0};
}  // namespace

int64_t deviceTimeBase() { return base.load(); }

void initDeviceTimeBase() {
    int64_t unset = 0;
    const int64_t now = hostTimeMs();
    base.compare_exchange_strong(unset, now - now % kBaseGranularityMs);
}

int64_t hostTimeMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

uint64_t protocolTimeMs() { return static_cast<uint64_t>(hostTimeMs() - deviceTimeBase()); }

}  // namespace libkxsensor
