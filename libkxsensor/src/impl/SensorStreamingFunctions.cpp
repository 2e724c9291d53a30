// The flat functions that start, stop and re-start a sensor's stream with a frame callback.
#include <memory>

#include <kavrix/KavrixSDK.h>

#include "common/Types.hpp"
#include "core/stream/IStream.hpp"
#include "impl/ApiCall.hpp"
#include "impl/CallbackAdapters.hpp"
#include "impl/FlatHandles.hpp"
#include "impl/SensorStreaming.hpp"

using libkxsensor::FrameCallback;
using libkxsensor::ISensor;
using libkxsensor::IStream;
using libkxsensor::StreamProfile;
using libkxsensor::api::ApiCall;
using libkxsensor::api::isVideoSensor;
using libkxsensor::api::profileToStart;
using libkxsensor::api::startSensor;
using libkxsensor::api::stopSensor;

extern "C" {

void kx_sensor_start(kx_sensor* sensor, kx_stream_profile* profile, kx_frame_callback callback, void* user_data,
                     kx_error** error) {
    ApiCall(__func__, error, "sensor, profile", sensor, profile).run([&] {
        // The callback runs on a thread of the library, where a NULL function cannot be reported.
        if (callback == nullptr) {
            throw libkxsensor::invalid_value_exception("callback is NULL!");
        }
        ISensor& target = *sensor->sensor;
        startSensor(target, profileToStart(target, profile != nullptr ? profile->profile : nullptr),
                    libkxsensor::api::frameAdapter(callback, user_data), nullptr);
    });
}

void kx_sensor_stop(kx_sensor* sensor, kx_error** error) {
    ApiCall(__func__, error, "sensor", sensor).run([&] { stopSensor(*sensor->sensor); });
}

void kx_sensor_switch_profile(kx_sensor* sensor, kx_stream_profile* profile, kx_error** error) {
    ApiCall(__func__, error, "sensor", sensor).run([&] {
        ISensor& target = *sensor->sensor;
        const std::shared_ptr<StreamProfile> next =
            profileToStart(target, profile != nullptr ? profile->profile : nullptr);
        // A video sensor's stream was made for the former profile: a new one takes its callback.
        std::pair<FrameCallback, void*> previous;
        if (const std::shared_ptr<IStream> stream = target.getStream()) {
            previous = stream->getFrameCallback();
        }
        stopSensor(target);
        if (isVideoSensor(target) && previous.first) {
            startSensor(target, next, std::move(previous.first), previous.second);
        } else {
            target.start(next);
        }
    });
}

}  // extern "C"
