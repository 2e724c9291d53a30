// Every family's matcher over one group of interface lists.
#include "core/device/CameraMatching.hpp"

#include "core/device/BellwickDeviceInfo.hpp"
#include "core/device/BootDeviceInfo.hpp"
#include "core/device/Quilo2DeviceInfo.hpp"
#include "core/device/QuiloDeviceInfo.hpp"
#include "core/device/TofDeviceInfo.hpp"

namespace libkxsensor {

std::vector<MatchedFamily> matchEveryFamily(const pal::KxPalDeviceInfoGroup& group) {
    return {
        {"quiloDevice", QuiloDeviceInfo::match(group)},       {"tofDevice", TofDeviceInfo::match(group)},
        {"bellwickDevice", BellwickDeviceInfo::match(group)}, {"quilo2Device", Quilo2DeviceInfo::match(group)},
        {"bootDevice", BootDeviceInfo::match(group)},
    };
}

DeviceInfoList allCameras(const std::vector<MatchedFamily>& families) {
    DeviceInfoList cameras;
    for (const MatchedFamily& family : families) {
        cameras.insert(cameras.end(), family.cameras.begin(), family.cameras.end());
    }
    return cameras;
}

}  // namespace libkxsensor
