// Opening a listed camera; an entry no device class serves is an error, not an empty device.
#include "impl/OpenDevice.hpp"

#include "common/Types.hpp"

namespace libkxsensor::api {

std::shared_ptr<IDevice> openDevice(DeviceManager& manager, const std::shared_ptr<DeviceInfo>& info) {
    std::shared_ptr<IDevice> device = manager.createDevice(info);
    if (!device) {
        throw unsupported_operation_exception("No device class serves this camera!");
    }
    return device;
}

}  // namespace libkxsensor::api
