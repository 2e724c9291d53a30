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
#include "core/stream/Frame.hpp"
#include "core/stream/StreamProfile.hpp"
#include "pipeline/Config.hpp"
#include "pipeline/Filter/Filter.hpp"
#include "pipeline/Pipeline.hpp"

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

struct kx_stream_profile {
    std::shared_ptr<libkxsensor::StreamProfile> profile;
};

struct kx_config {
    std::shared_ptr<libkxsensor::Config> config;
};

// Members go in reverse: the pipeline, its device, then the context.
struct kx_pipeline {
    std::shared_ptr<libkxsensor::Context> context;
    std::shared_ptr<libkxsensor::IDevice> device;
    std::shared_ptr<libkxsensor::Pipeline> pipeline;
};

struct kx_filter {
    std::shared_ptr<libkxsensor::Filter> filter;
};

// A frame (a frame set too) with the one reference the handle owns.
struct kx_frame {
    libkxsensor::Frame* frame;
};
