// The process-wide pacing of status polls and state reads.
#include "core/device/TransferPacing.hpp"

#include <mutex>

namespace libkxsensor {

namespace {

std::mutex pacingMutex;
TransferPacing currentPacing;

}  // namespace

TransferPacing transferPacing() {
    std::lock_guard lock(pacingMutex);
    return currentPacing;
}

void setTransferPacing(const TransferPacing& pacing) {
    std::lock_guard lock(pacingMutex);
    currentPacing = pacing;
}

}  // namespace libkxsensor
