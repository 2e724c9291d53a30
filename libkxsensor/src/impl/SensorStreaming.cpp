// Starting and stopping a sensor's frames for an application callback.
#include "impl/SensorStreaming.hpp"

#include <vector>

#include "core/stream/IStream.hpp"

namespace libkxsensor::api {

bool isVideoSensor(ISensor& sensor) {
    const uint32_t type = sensor.getSensorType();
    return type >= KX_SENSOR_IR && type <= KX_SENSOR_DEPTH;
}

std::shared_ptr<StreamProfile> profileToStart(ISensor& sensor, const std::shared_ptr<StreamProfile>& given) {
    sensor.init();  // the profile list is read once per sensor
    if (given) {
        return given;
    }
    if (std::shared_ptr<StreamProfile> profile = sensor.getDefaultStreamProfile()) {
        return profile;
    }
    const std::vector<std::shared_ptr<StreamProfile>> profiles = sensor.getStreamProfileList();
    if (profiles.empty()) {
        throw unsupported_operation_exception("No stream profile available!");
    }
    return profiles.front();
}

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
        throw unsupported_operation_exception("It's not a video stream profile!");
    }
    stream->init();
    stream->start(std::move(callback), userData, profile);
}

void stopSensor(ISensor& sensor) {
    if (const std::shared_ptr<IStream> stream = sensor.getStream(); stream && stream->isStarted()) {
        stream->stop();
        return;
    }
    sensor.stop();
}

}  // namespace libkxsensor::api
