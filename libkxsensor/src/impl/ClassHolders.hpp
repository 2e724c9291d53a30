// The holder records of the class interface: each keeps the reference to the internal object
// that its class object forwards to, and nothing else.
#pragma once

#include <memory>
#include <vector>

#include "core/Context.hpp"
#include "core/DeviceManager.hpp"
#include "core/device/DeviceInfo.hpp"
#include "core/device/IDevice.hpp"
#include "core/sensor/ISensor.hpp"
#include "core/stream/Frame.hpp"
#include "core/stream/StreamProfile.hpp"
#include "pipeline/Config.hpp"
#include "pipeline/Filter/Filter.hpp"
#include "pipeline/Pipeline.hpp"

namespace kx {

struct ContextImpl {
    std::shared_ptr<libkxsensor::Context> context;
};

// The manager's list as it was when the list object was made.
struct DeviceListImpl {
    std::shared_ptr<libkxsensor::DeviceManager> manager;
    std::vector<std::shared_ptr<libkxsensor::DeviceInfo>> infos;
};

struct DeviceInfoImpl {
    std::shared_ptr<libkxsensor::DeviceInfo> info;
};

struct DeviceImpl {
    std::shared_ptr<libkxsensor::IDevice> device;
};

struct SensorListImpl {
    std::vector<std::shared_ptr<libkxsensor::ISensor>> sensors;
};

struct SensorImpl {
    std::shared_ptr<libkxsensor::ISensor> sensor;
};

struct StreamProfileImpl {
    std::shared_ptr<libkxsensor::StreamProfile> profile;
};

struct StreamProfileListImpl {
    std::vector<std::shared_ptr<libkxsensor::StreamProfile>> profiles;
};

// The frame with one reference that the holder's frame object owns.
struct FrameImpl {
    libkxsensor::Frame* frame = nullptr;
};

// Let go in this order by the pipeline object: the pipeline, the device, the context.
struct PipelineImpl {
    std::shared_ptr<libkxsensor::Pipeline> pipeline;
    std::shared_ptr<libkxsensor::Context> context;
    std::shared_ptr<libkxsensor::IDevice> device;
};

struct ConfigImpl {
    std::shared_ptr<libkxsensor::Config> config;
};

struct FilterImpl {
    std::shared_ptr<libkxsensor::Filter> filter;
};

}  // namespace kx
