// The process-wide request id counter.
#include "core/command/RequestIdCounter.hpp"

#include <atomic>

namespace libkxsensor {

namespace {
std::atomic<uint16_t> requestIdCounter{0};
}  // namespace

uint16_t nextRequestId() { return requestIdCounter.fetch_add(1, std::memory_order_relaxed); }

}  // namespace libkxsensor
