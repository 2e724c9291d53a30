// Every family's matcher run over one group of interface lists.
#pragma once

#include <vector>

#include "core/device/InterfaceMatching.hpp"
#include "platform/pal/KxPalDeviceInfoGroup.hpp"

namespace libkxsensor {

struct MatchedFamily {
    const char* name;  // "quiloDevice", "tofDevice", "bellwickDevice", "quilo2Device" or "bootDevice"
    DeviceInfoList cameras;
};

// The families in the order their cameras are listed: Quilo, Tof, Bellwick, Quilo2, Boot.
std::vector<MatchedFamily> matchEveryFamily(const pal::KxPalDeviceInfoGroup& group);

// The cameras of all families, in that order.
DeviceInfoList allCameras(const std::vector<MatchedFamily>& families);

}  // namespace libkxsensor
