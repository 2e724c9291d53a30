// How often and how fast the transfer workers poll the camera's status and the device-state
// monitor reads its state; tests shorten them.
#pragma once

#include <chrono>

namespace libkxsensor {

struct TransferPacing {
    unsigned upgradePolls = 250;
    std::chrono::milliseconds upgradePollInterval{100};
    unsigned filePolls = 50;
    std::chrono::milliseconds filePollInterval{500};
    std::chrono::milliseconds monitorPeriod{500};
};

// The process-wide pacing; a device takes it when it is built.
TransferPacing transferPacing();
void setTransferPacing(const TransferPacing& pacing);

}  // namespace libkxsensor
