// Opening a camera of a device list for the public interfaces.
#pragma once

#include <memory>

#include "core/DeviceManager.hpp"
#include "core/device/DeviceInfo.hpp"
#include "core/device/IDevice.hpp"

namespace libkxsensor::api {

// The manager's device for the entry; unsupported_operation_exception when no device class
// serves its product id.
std::shared_ptr<IDevice> openDevice(DeviceManager& manager, const std::shared_ptr<DeviceInfo>& info);

}  // namespace libkxsensor::api
