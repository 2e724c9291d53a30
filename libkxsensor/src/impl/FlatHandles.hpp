// The records behind the flat interface's opaque handles: each holds only shared references to
// the internal objects, so an object lives while any handle refers to it.
#pragma once

#include <memory>
#include <vector>

#include <kavrix/KavrixSDK.h>

#include "core/Context.hpp"
#include "core/DeviceManager.hpp"
#include "core/device/DeviceInfo.hpp"
#include "core/device/IDevice.hpp"
#include "core/sensor/ISensor.hpp"

struct kx_context {
    std::shared_ptr<libkxsensor::Context> context;
};

// A snapshot of the manager's list, taken when the handle was made.
struct kx_device_list {
    std::shared_ptr<libkxsensor::DeviceManager> manager;
    std::vector<std::shared_ptr<libkxsensor::DeviceInfo>> infos;
};

struct kx_device_info {
    std::shared_ptr<libkxsensor::DeviceInfo> info;
};

struct kx_device {
    std::shared_ptr<libkxsensor::IDevice> device;
};

struct kx_sensor_list {
    std::vector<std::shared_ptr<libkxsensor::ISensor>> sensors;
};

struct kx_sensor {
    std::shared_ptr<libkxsensor::ISensor> sensor;
};
