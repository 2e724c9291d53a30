// The flat functions of a pipeline: making it over a device, running it, waiting for frame sets,
// frame sync, and its profiles, configuration and device.
#include <memory>
#include <string>
#include <vector>

#include <glog/logging.h>
#include <kavrix/KavrixSDK.h>

#include "common/Types.hpp"
#include "core/stream/FrameReference.hpp"
#include "impl/ApiCall.hpp"
#include "impl/CallbackAdapters.hpp"
#include "impl/FlatHandles.hpp"
#include "impl/OpenDevice.hpp"
#include "impl/ProfileArrays.hpp"

using libkxsensor::Context;
using libkxsensor::IDevice;
using libkxsensor::StreamProfile;
using libkxsensor::api::ApiCall;

namespace {

// Drops what the handle holds, the pipeline first and the context last, then asks the
// process's context to go when nothing else holds it.
void releasePipeline(std::unique_ptr<kx_pipeline> handle) {
    // The pipeline was made over the device, so it goes first. Each reset does nothing on an empty
    // pointer, which lets this function also take a handle that was only partly filled.
    handle->pipeline.reset();
    handle->device.reset();
    // The handle's own context pointer has to be dropped before releaseInstance, or it would
    // itself be a holder that keeps the context.
    handle->context.reset();
    handle.reset();
    Context::releaseInstance();
}

// A pipeline over the device, or over the first camera when there is none; a failure lets go
// of everything taken, the context too.
kx_pipeline* newPipelineHandle(const kx_device* device) {
    // The unique_ptr owns the handle until the last line, so no failure on the way leaks it.
    auto handle = std::make_unique<kx_pipeline>();
    // Stays outside the try block: if getInstance throws, no instance was taken, and the handler
    // must not call releaseInstance for it.
    handle->context = Context::getInstance(std::string());
    try {
        // A given device is shared, not opened again. Only the null case goes through the
        // context's device list.
        handle->device = device != nullptr ? device->device : libkxsensor::api::openFirstDevice(*handle->context);
        handle->pipeline = std::make_shared<libkxsensor::Pipeline>(handle->device);
    } catch (...) {
        // With no camera listed, for example, openFirstDevice throws while device and pipeline are
        // still null, so only the context is let go here.
        releasePipeline(std::move(handle));
        throw;
    }
    // From here the caller owns the handle and gives it back through kx_delete_pipeline.
    return handle.release();
}

// A null configuration is passed on as null, the same value that kx_pipeline_start gives to the
// pipeline.
std::shared_ptr<libkxsensor::Config> configOf(const kx_config* config) {
    return config != nullptr ? config->config : nullptr;
}

}  // namespace

extern "C" {

kx_pipeline* kx_create_pipeline(kx_error** error) {
    return ApiCall(__func__, error, "").run(nullptr, [] { return newPipelineHandle(nullptr); });
}

kx_pipeline* kx_create_pipeline_with_device(kx_device* device, kx_error** error) {
    return ApiCall(__func__, error, "device", device).run(nullptr, [&] { return newPipelineHandle(device); });
}

void kx_delete_pipeline(kx_pipeline* pipeline, kx_error** error) {
    ApiCall(__func__, error, "pipeline", pipeline).run([&] {
        // Deleting NULL does nothing here; in particular it must not reach releaseInstance, which
        // belongs to a pipeline that took the context.
        if (pipeline != nullptr) {
            releasePipeline(std::unique_ptr<kx_pipeline>(pipeline));
        }
    });
}

void kx_pipeline_start(kx_pipeline* pipeline, kx_error** error) {
    ApiCall(__func__, error, "pipeline", pipeline).run([&] { pipeline->pipeline->start(nullptr); });
}

void kx_pipeline_start_with_config(kx_pipeline* pipeline, kx_config* config, kx_error** error) {
    ApiCall(__func__, error, "pipeline, config", pipeline, config).run([&] {
        pipeline->pipeline->start(configOf(config));
    });
}

void kx_pipeline_start_with_callback(kx_pipeline* pipeline, kx_config* config, kx_frameset_callback callback,
                                     void* user_data, kx_error** error) {
    ApiCall(__func__, error, "pipeline, config, cookie", pipeline, config, user_data).run([&] {
        // The callback runs on the pipeline's thread, where a NULL function cannot be reported.
        if (callback == nullptr) {
            throw libkxsensor::invalid_value_exception("callback is NULL!");
        }
        // The adapter carries the function together with user_data, so whatever user_data points
        // to must stay valid for as long as frame sets can arrive.
        pipeline->pipeline->start(configOf(config), libkxsensor::api::frameSetAdapter(callback, user_data), nullptr);
    });
}

void kx_pipeline_stop(kx_pipeline* pipeline, kx_error** error) {
    ApiCall(__func__, error, "pipeline", pipeline).run([&] { pipeline->pipeline->stop(); });
}

kx_frame* kx_pipeline_wait_for_frames(kx_pipeline* pipeline, uint32_t timeout_ms, kx_error** error) {
    return ApiCall(__func__, error, "pipeline", pipeline).run(nullptr, [&]() -> kx_frame* {
        // The reference owns the set while the handle is being made, so the set is not leaked if
        // that allocation throws.
        libkxsensor::FrameReference<> set(pipeline->pipeline->waitForFrame(timeout_ms));
        if (!set) {
            LOG(WARNING) << "frameSet is nullptr";
            // NULL here comes with a log line but no exception, so a caller tells a wait without
            // frames from a failure by looking at the error slot.
            return nullptr;
        }
        auto* handle = new kx_frame{set.get()};
        // Hands the reference over to the new handle without dropping it. It must follow the
        // allocation: released earlier, the set would have no owner if new threw.
        set.release();
        return handle;
    });
}

void kx_pipeline_enable_frame_sync(kx_pipeline* pipeline, kx_error** error) {
    ApiCall(__func__, error, "pipeline", pipeline).run([&] { pipeline->pipeline->enableFrameSync(); });
}

void kx_pipeline_disable_frame_sync(kx_pipeline* pipeline, kx_error** error) {
    ApiCall(__func__, error, "pipeline", pipeline).run([&] { pipeline->pipeline->disableFrameSync(); });
}

kx_stream_profile** kx_pipeline_get_stream_profiles(kx_pipeline* pipeline, kx_sensor_type sensor_type, uint32_t* count,
                                                    kx_error** error) {
    return ApiCall(__func__, error, "pipeline, sensorType", pipeline, sensor_type).run(nullptr, [&] {
        // The result is a new array of new handles on each call, which the caller frees with
        // kx_delete_stream_profiles.
        return libkxsensor::api::newProfileArray(pipeline->pipeline->getStreamProfileList(sensor_type), count);
    });
}

kx_stream_profile** kx_pipeline_get_all_stream_profiles(kx_pipeline* pipeline, uint32_t* count, kx_error** error) {
    return ApiCall(__func__, error, "pipeline", pipeline).run(nullptr, [&] {
        std::vector<std::shared_ptr<StreamProfile>> profiles;
        for (const std::shared_ptr<libkxsensor::ISensor>& sensor : pipeline->device->getSensorList()) {
            // Asks the pipeline for the profiles of each sensor's type, whereas
            // kx::Pipeline::getAllStreamProfileList asks the sensors themselves.
            const std::vector<std::shared_ptr<StreamProfile>> own =
                pipeline->pipeline->getStreamProfileList(sensor->getSensorType());
            // Keeps the device's sensor order and, within a sensor, the order of its own list.
            profiles.insert(profiles.end(), own.begin(), own.end());
        }
        return libkxsensor::api::newProfileArray(profiles, count);
    });
}

kx_config* kx_pipeline_get_config(kx_pipeline* pipeline, kx_error** error) {
    return ApiCall(__func__, error, "pipeline", pipeline).run(nullptr, [&] {
        std::shared_ptr<libkxsensor::Config> config = pipeline->pipeline->getConfig();
        // A pipeline gets its configuration from its first start.
        if (!config) {
            throw libkxsensor::wrong_api_call_sequence_exception("Pipeline has not been started!");
        }
        // The new handle shares the pipeline's configuration object; it is not a deep copy.
        return new kx_config{std::move(config)};
    });
}

kx_device* kx_pipeline_get_device(kx_pipeline* pipeline, kx_error** error) {
    // The caller gets a separate handle that shares the device, so the device outlives
    // kx_delete_pipeline for as long as this handle holds it.
    return ApiCall(__func__, error, "pipeline", pipeline).run(nullptr, [&] { return new kx_device{pipeline->device}; });
}

}  // extern "C"
