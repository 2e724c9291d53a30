// Opening a listed camera; an entry no device class serves is an error, not an empty device.
#include "impl/OpenDevice.hpp"

#include <vector>

#include "common/Types.hpp"
#include "core/Context.hpp"

namespace libkxsensor::api {

std::shared_ptr<IDevice> openDevice(DeviceManager& manager, const std::shared_ptr<DeviceInfo>& info) {
    std::shared_ptr<IDevice> device = manager.createDevice(info);
    if (!device) {
        throw unsupported_operation_exception("No device class serves this camera!");
    }
    return device;
}

std::shared_ptr<IDevice> openFirstDevice(const Context& context) {
    const std::shared_ptr<DeviceManager> manager = context.getDeviceManager();
    const std::vector<std::shared_ptr<DeviceInfo>> infos = manager->getDeviceInfoList();
    if (infos.empty()) {
        throw unsupported_operation_exception("No device found, fail to create pipeline!");
    }
    return openDevice(*manager, infos.front());
}

}  // namespace libkxsensor::api
