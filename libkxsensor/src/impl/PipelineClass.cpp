// kx::Pipeline: a camera's streams started together, frame sets by callback or by waiting, and
// the filters it makes.
#include <kavrix/Pipeline.hpp>

#include <glog/logging.h>

#include "common/Types.hpp"
#include "core/stream/FrameSet.hpp"
#include "impl/ClassAdapters.hpp"
#include "impl/ClassCall.hpp"
#include "impl/ClassHolders.hpp"
#include "impl/FrameObjects.hpp"
#include "impl/OpenDevice.hpp"
#include "pipeline/Filter/FormatConvertFilter.hpp"
#include "pipeline/Filter/PointCloudFilter.hpp"

using libkxsensor::api::ClassCall;

namespace kx {

namespace {

// The holder with the process's context, the device `chooseDevice` gives for it and a pipeline
// on that device. Should any step fail, what was taken goes again, the context's own release
// included.
template <class ChooseDevice>
std::unique_ptr<PipelineImpl> pipelineOn(ChooseDevice chooseDevice) {
    std::unique_ptr<PipelineImpl> impl(new PipelineImpl);
    try {
        // This call is paired with one releaseInstance: in the handler below when a later step
        // throws, otherwise in ~Pipeline.
        impl->context = libkxsensor::Context::getInstance(std::string());
        impl->device = chooseDevice(*impl->context);
        impl->pipeline = std::make_shared<libkxsensor::Pipeline>(impl->device);
    } catch (...) {
        // Read before the reset, because impl is empty afterwards. It is false when getInstance
        // itself threw, and then there is no instance to release.
        const bool tookContext = impl->context != nullptr;
        // The holder's own pointers to the pipeline, device and context must be gone before the
        // context is asked to go.
        impl.reset();
        if (tookContext) {
            libkxsensor::Context::releaseInstance();
        }
        // The caller gets the first exception unchanged, for example the one openFirstDevice
        // throws when no camera is listed.
        throw;
    }
    return impl;
}

std::shared_ptr<StreamProfileList> profileList(std::vector<std::shared_ptr<libkxsensor::StreamProfile>> profiles) {
    return std::make_shared<StreamProfileList>(
        std::unique_ptr<StreamProfileListImpl>(new StreamProfileListImpl{std::move(profiles)}));
}

// None (the default configuration) for no configuration object.
std::shared_ptr<libkxsensor::Config> configOf(const ConfigImpl* impl) { return impl ? impl->config : nullptr; }

}  // namespace

// When pipelineOn throws, the object was never constructed and ~Pipeline does not run, which is
// why pipelineOn cleans up by itself.
Pipeline::Pipeline() : impl_(pipelineOn(&libkxsensor::api::openFirstDevice)) {}

Pipeline::Pipeline(std::shared_ptr<Device> device) {
    if (!device) {
        // Checked before pipelineOn, so a null device fails without taking the context.
        throw libkxsensor::invalid_value_exception("device is NULL!");
    }
    // Shares the library device behind the given object instead of opening one. Capturing by
    // reference is fine because pipelineOn calls the function before it returns.
    impl_ = pipelineOn([&](const libkxsensor::Context&) { return device->impl_->device; });
}

// Undoes pipelineOn step by step in reverse: the pipeline goes before the device it was made on,
// and the context pointer goes before releaseInstance, since it would otherwise still count as a
// holder.
Pipeline::~Pipeline() {
    impl_->pipeline.reset();
    impl_->device.reset();
    impl_->context.reset();
    impl_.reset();
    libkxsensor::Context::releaseInstance();
}

void Pipeline::start(std::shared_ptr<Config> config) {
    ClassCall("kx::Pipeline::start", "").run([&] {
        impl_->pipeline->start(configOf(config ? config->impl_.get() : nullptr));
    });
}

void Pipeline::start(std::shared_ptr<Config> config, FrameSetCallback callback) {
    ClassCall("kx::Pipeline::start", "").run([&] {
        // The sets arrive on the pipeline's thread, where an empty function cannot be reported.
        if (!callback) {
            throw libkxsensor::invalid_value_exception("callback is NULL!");
        }
        // The callback is moved into the adapter here, so the check for an empty function has to
        // come first.
        impl_->pipeline->start(configOf(config ? config->impl_.get() : nullptr),
                               libkxsensor::api::classFrameSetAdapter(std::move(callback)), nullptr);
    });
}

void Pipeline::stop() {
    ClassCall("kx::Pipeline::stop", "").run([&] { impl_->pipeline->stop(); });
}

std::shared_ptr<FrameSet> Pipeline::waitForFrames(uint32_t timeout_ms) {
    return ClassCall("kx::Pipeline::waitForFrames", "timeout_ms", timeout_ms).run([&]() -> std::shared_ptr<FrameSet> {
        libkxsensor::FrameSet* set = impl_->pipeline->waitForFrame(timeout_ms);
        // A wait that ends without a set is not an error: it is logged and the caller gets a null
        // pointer, which it must check.
        if (set == nullptr) {
            LOG(WARNING) << "frameSet is nullptr";
            return nullptr;
        }
        return libkxsensor::api::frameObject(set)->as<FrameSet>();
    });
}

std::shared_ptr<Config> Pipeline::getConfig() {
    return ClassCall("kx::Pipeline::getConfig", "").run([&]() -> std::shared_ptr<Config> {
        std::shared_ptr<libkxsensor::Config> config = impl_->pipeline->getConfig();
        // No configuration gives a null pointer here, whereas the flat kx_pipeline_get_config
        // throws in the same state.
        if (!config) {
            return nullptr;
        }
        return std::shared_ptr<Config>(new Config(std::unique_ptr<ConfigImpl>(new ConfigImpl{std::move(config)})));
    });
}

std::shared_ptr<Device> Pipeline::getDevice() {
    return ClassCall("kx::Pipeline::getDevice", "").run([&] {
        // Each call makes a new Device object over the same shared library device, so that device
        // stays alive as long as the returned object holds it, even after this pipeline is gone.
        return std::make_shared<Device>(std::unique_ptr<DeviceImpl>(new DeviceImpl{impl_->device}));
    });
}

std::shared_ptr<StreamProfileList> Pipeline::getStreamProfileList(kx_sensor_type sensorType) {
    return ClassCall("kx::Pipeline::getStreamProfileList", "sensorType", sensorType).run([&] {
        return profileList(impl_->pipeline->getStreamProfileList(sensorType));
    });
}

std::shared_ptr<StreamProfileList> Pipeline::getAllStreamProfileList() {
    return ClassCall("kx::Pipeline::getAllStreamProfileList", "").run([&] {
        std::vector<std::shared_ptr<libkxsensor::StreamProfile>> all;
        for (const std::shared_ptr<libkxsensor::ISensor>& sensor : impl_->device->getSensorList()) {
            const std::vector<std::shared_ptr<libkxsensor::StreamProfile>> profiles = sensor->getStreamProfileList();
            // Profiles are appended sensor by sensor with no sorting or removal of duplicates:
            // sensors with 3 and 2 profiles give 5 entries, the second sensor's starting at index
            // 3.
            all.insert(all.end(), profiles.begin(), profiles.end());
        }
        return profileList(std::move(all));
    });
}

void Pipeline::enableFrameSync() { impl_->pipeline->enableFrameSync(); }

void Pipeline::disableFrameSync() { impl_->pipeline->disableFrameSync(); }

void Pipeline::makeInternalFilter(FormatConvertFilter& filter) {
    // Replaces only the library filter inside the existing holder, so the filter must already have
    // its impl_.
    filter.impl_->filter = std::make_shared<libkxsensor::FormatConvertFilter>();
}

void Pipeline::makeInternalFilter(PointCloudFilter& filter) {
    filter.impl_->filter = std::make_shared<libkxsensor::PointCloudFilter>();
}

}  // namespace kx
