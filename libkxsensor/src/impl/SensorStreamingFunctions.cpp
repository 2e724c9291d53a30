// The flat functions that start, stop and re-start a sensor's stream with a frame callback.
#include <memory>
#include <stdexcept>
#include <vector>

#include <kavrix/KavrixSDK.h>

#include "common/Types.hpp"
#include "core/stream/IStream.hpp"
#include "impl/ApiCall.hpp"
#include "impl/CallbackAdapters.hpp"
#include "impl/FlatHandles.hpp"

using libkxsensor::FrameCallback;
using libkxsensor::ISensor;
using libkxsensor::IStream;
using libkxsensor::StreamProfile;
using libkxsensor::api::ApiCall;

namespace {

bool isVideoSensor(ISensor& sensor) {
    const uint32_t type = sensor.getSensorType();
    return type >= KX_SENSOR_IR && type <= KX_SENSOR_DEPTH;
}

// The profile given, else the sensor's default, else its first.
std::shared_ptr<StreamProfile> profileToStart(ISensor& sensor, const kx_stream_profile* given) {
    if (given != nullptr) {
        return given->profile;
    }
    sensor.init();
    if (std::shared_ptr<StreamProfile> profile = sensor.getDefaultStreamProfile()) {
        return profile;
    }
    const std::vector<std::shared_ptr<StreamProfile>> profiles = sensor.getStreamProfileList();
    if (profiles.empty()) {
        throw libkxsensor::unsupported_operation_exception("No stream profile available!");
    }
    return profiles.front();
}

// Video frames pass a new stream of the profile (its worker and processing chain) on their way to
// the callback; motion frames reach it straight from the sensor.
void startSensor(ISensor& sensor, const std::shared_ptr<StreamProfile>& profile, FrameCallback callback,
                 void* userData) {
    if (!isVideoSensor(sensor)) {
        sensor.setFrameCallback(std::move(callback), userData);
        sensor.start(profile);
        return;
    }
    std::shared_ptr<IStream> stream;
    sensor.createStream(profile, stream);
    if (!stream) {
        throw std::runtime_error("No stream profile available!");
    }
    stream->init();
    stream->start(std::move(callback), userData, profile);
}

// A video sensor started through its stream stops through it, so that its callback is not called
// again once the stop has returned.
void stopSensor(ISensor& sensor) {
    if (const std::shared_ptr<IStream> stream = sensor.getStream(); stream && stream->isStarted()) {
        stream->stop();
        return;
    }
    sensor.stop();
}

}  // namespace

extern "C" {

void kx_sensor_start(kx_sensor* sensor, kx_stream_profile* profile, kx_frame_callback callback, void* user_data,
                     kx_error** error) {
    ApiCall(__func__, error, "sensor, profile", sensor, profile).run([&] {
        // The callback runs on a thread of the library, where a NULL function cannot be reported.
        if (callback == nullptr) {
            throw libkxsensor::invalid_value_exception("callback is NULL!");
        }
        ISensor& target = *sensor->sensor;
        startSensor(target, profileToStart(target, profile), libkxsensor::api::frameAdapter(callback, user_data),
                    nullptr);
    });
}

void kx_sensor_stop(kx_sensor* sensor, kx_error** error) {
    ApiCall(__func__, error, "sensor", sensor).run([&] { stopSensor(*sensor->sensor); });
}

void kx_sensor_switch_profile(kx_sensor* sensor, kx_stream_profile* profile, kx_error** error) {
    ApiCall(__func__, error, "sensor", sensor).run([&] {
        ISensor& target = *sensor->sensor;
        const std::shared_ptr<StreamProfile> next = profileToStart(target, profile);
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
