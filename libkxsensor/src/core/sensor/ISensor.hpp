#pragma once

// The sensor interface of a device (video or motion), and the callback that receives its frames.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <kavrix/KXTypes.h>

#include "core/stream/StreamProfile.hpp"

namespace libkxsensor {

class Frame;
class IStream;

// Where a sensor or a stream hands its finished frames: (user data, frame). The frame carries
// one reference that belongs to the callee.
using FrameCallback = std::function<void(void* userData, Frame* frame)>;

// One sensor of a device: a UVC video sensor (depth, IR, colour, time-of-flight depth) or a
// motion sensor of the inertial unit (accelerometer, gyroscope). Sensors are held by shared
// pointers; their operations may be called from any thread.
class ISensor {
public:
    virtual ~ISensor() = default;

    // Prepares the sensor once (its profile list); true when ready.
    virtual bool init() = 0;
    // Replaces the callback that receives the sensor's frames.
    virtual void setFrameCallback(FrameCallback callback, void* userData) = 0;
    // Starts streaming with the profile. A streaming sensor refuses with
    // wrong_api_call_sequence_exception and keeps streaming as before.
    virtual void start(std::shared_ptr<StreamProfile> profile) = 0;
    virtual void stop() = 0;
    virtual uint32_t getSensorType() = 0;
    // A copy of the list; the profiles are shared.
    virtual std::vector<std::shared_ptr<StreamProfile>> getStreamProfileList() = 0;
    virtual void setDefaultStreamProfile(uint32_t width, uint32_t height, uint32_t fps, const std::string& format) = 0;
    // May be empty.
    virtual std::shared_ptr<StreamProfile> getDefaultStreamProfile() = 0;
    // The stream worker for the profile (video sensors); `stream` stays as it was when the
    // sensor makes none.
    virtual void createStream(std::shared_ptr<StreamProfile> profile, std::shared_ptr<IStream>& stream) = 0;
    // The stream of the last createStream; null for a sensor that makes none.
    virtual std::shared_ptr<IStream> getStream() { return nullptr; }

    virtual bool isPropertySupported(uint32_t id) = 0;
    virtual uint32_t getSupportedPropertyCount() = 0;
    // The id at that position in ascending order; an index past the end raises
    // invalid_value_exception "Index out of range!".
    virtual uint32_t getSupportedProperty(uint32_t index) = 0;
    virtual void setProperty(uint32_t id, int32_t value) = 0;
    virtual void getProperty(uint32_t id, int32_t* value) = 0;
    virtual void getPropertyRange(uint32_t id, KXIntPropertyRange* range) = 0;

    // Device clock to milliseconds: offset + ticks * 1000 / frequency. A frequency of 0 is ignored.
    virtual void setTimestampConversion(uint32_t frequency, uint32_t offset) = 0;

    // IR sensor only; no effect elsewhere.
    virtual void setMirror(bool mirror) = 0;
    virtual bool isMirror() = 0;
    // Depth sensor only; no effect elsewhere.
    virtual void setValueScale(float scale) = 0;
    virtual float getValueScale() = 0;
};

}  // namespace libkxsensor
