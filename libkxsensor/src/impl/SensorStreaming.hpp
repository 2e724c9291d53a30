// Starting and stopping a sensor's frames for an application callback, shared by both interfaces.
#pragma once

#include <memory>

#include "common/Types.hpp"
#include "core/sensor/ISensor.hpp"

namespace libkxsensor::api {

bool isVideoSensor(ISensor& sensor);

// The given profile (the sensor initialised first), else the sensor's default, else its first; none at all is
// unsupported.
std::shared_ptr<StreamProfile> profileToStart(ISensor& sensor, const std::shared_ptr<StreamProfile>& given);

// Video frames pass a new stream of the profile (its worker and processing chain) on their way to
// the callback; motion frames reach it straight from the sensor.
void startSensor(ISensor& sensor, const std::shared_ptr<StreamProfile>& profile, FrameCallback callback,
                 void* userData);

// A video sensor started through its stream stops through it, so that its callback is not called
// again once the stop has returned.
void stopSensor(ISensor& sensor);

}  // namespace libkxsensor::api
