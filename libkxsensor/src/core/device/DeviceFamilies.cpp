// The table of device classes by product id.
#include "core/device/DeviceFamilies.hpp"

#include "common/Constants.hpp"
#include "core/device/BellwickUvcDevice.hpp"
#include "core/device/BootDevice.hpp"
#include "core/device/Quilo2Device.hpp"
#include "core/device/QuiloUvcDevice.hpp"
#include "core/device/TofUvcDevice.hpp"

namespace libkxsensor {

std::vector<DeviceFamily> deviceFamilies() {
    return {
        {quiloUvcPids, deviceMaker<QuiloUvcDevice>()},    {tofDevicePids, deviceMaker<TofUvcDevice>()},
        {bellwickPids, deviceMaker<BellwickUvcDevice>()}, {bootDevicePids, deviceMaker<BootDevice>()},
        {quilo2Pids, deviceMaker<Quilo2Device>()},
    };
}

}  // namespace libkxsensor
