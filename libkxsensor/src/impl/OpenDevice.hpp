// Opening a camera of a device list, or the first camera for a pipeline, for the public interfaces.
#pragma once

#include <memory>

#include "core/DeviceManager.hpp"
#include "core/device/DeviceInfo.hpp"
#include "core/device/IDevice.hpp"

namespace libkxsensor {
class Context;
}

namespace libkxsensor::api {

// The manager's device for the entry; unsupported_operation_exception when no device class
// serves its product id.
std::shared_ptr<IDevice> openDevice(DeviceManager& manager, const std::shared_ptr<DeviceInfo>& info);

// The first camera the context's manager lists, opened for a pipeline; without one
// unsupported_operation_exception "No device found, fail to create pipeline!".
std::shared_ptr<IDevice> openFirstDevice(const Context& context);

}  // namespace libkxsensor::api
