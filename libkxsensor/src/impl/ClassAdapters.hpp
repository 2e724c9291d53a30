// The adapters between the library's internal callbacks and the class interface's functions.
// Frames pass with the one reference they arrive with; the application's function must not be
// empty (the registering members refuse or remove empty ones).
#pragma once

#include <functional>
#include <memory>

#include <kavrix/Context.hpp>
#include <kavrix/Filter.hpp>
#include <kavrix/Pipeline.hpp>
#include <kavrix/Sensor.hpp>

#include "core/DeviceChangedNotification.hpp"
#include "core/sensor/ISensor.hpp"
#include "pipeline/FrameSetSynthesizer.hpp"

namespace libkxsensor {
class DeviceManager;
}

namespace libkxsensor::api {

FrameCallback classFrameAdapter(kx::Sensor::FrameCallback callback);
FrameSetCallback classFrameSetAdapter(kx::Pipeline::FrameSetCallback callback);
std::function<void(Frame*)> classFilterAdapter(kx::Filter::FilterCallback callback);

// Two new device lists (removed, added) for each change; nothing happens once the manager is
// gone. The adapter holds the manager weakly.
DeviceChangedCallback classDeviceChangedAdapter(const std::shared_ptr<DeviceManager>& manager,
                                                kx::Context::DeviceChangedCallback callback);

}  // namespace libkxsensor::api
