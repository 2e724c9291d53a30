// The table of device classes by product id.
#include "core/device/DeviceFamilies.hpp"

#include "common/Constants.hpp"
#include "core/device/Quilo2Device.hpp"
#include "core/device/QuiloUvcDevice.hpp"

namespace libkxsensor {

// A row whose maker is still empty is the place of a device class not built yet; until it is
// filled (with deviceMaker<TheClass>()), its cameras are listed but open to an empty device.
std::vector<DeviceFamily> deviceFamilies() {
    return {
        {quiloUvcPids, deviceMaker<QuiloUvcDevice>()},
        {tofDevicePids, {}},   // TofUvcDevice
        {bellwickPids, {}},    // BellwickUvcDevice
        {bootDevicePids, {}},  // BootDevice
        {quilo2Pids, deviceMaker<Quilo2Device>()},
    };
}

}  // namespace libkxsensor
