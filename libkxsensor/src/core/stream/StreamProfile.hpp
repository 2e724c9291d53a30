#pragma once

// Stream profiles: the base, the video profile and the motion profiles.

#include <cstdint>
#include <memory>

#include <kavrix/KXTypes.h>

#include "core/stream/DowncastError.hpp"

namespace libkxsensor {

// One way a sensor can stream. Profiles are shared objects (made with std::make_shared) that do
// not change once published.
class StreamProfile : public std::enable_shared_from_this<StreamProfile> {
public:
    explicit StreamProfile(uint32_t streamType = 0, uint32_t format = 0) : streamType_(streamType), format_(format) {}
    virtual ~StreamProfile() = default;

    uint32_t getStreamType() const { return streamType_; }
    void setStreamType(uint32_t streamType) { streamType_ = streamType; }
    uint32_t getFormat() const { return format_; }
    void setFormat(uint32_t format) { format_ = format; }

    // Typed view sharing ownership with this profile. The stream type names the class (0 to 3
    // video, 4 accelerometer, 5 gyroscope) and the object must really be of that class; otherwise
    // unsupported_operation_exception. A profile no shared pointer owns raises std::bad_weak_ptr.
    template <class T>
    std::shared_ptr<T> as() {
        if (!T::acceptsStreamType(streamType_)) {
            refuseDowncast();
        }
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(shared_from_this());
        if (!typed) {
            refuseDowncast();
        }
        return typed;
    }

private:
    uint32_t streamType_;
    uint32_t format_;
};

class VideoStreamProfile : public StreamProfile {
public:
    explicit VideoStreamProfile(uint32_t streamType = 0, uint32_t format = 0, uint32_t width = 0, uint32_t height = 0,
                                uint32_t fps = 0)
        : StreamProfile(streamType, format), width_(width), height_(height), fps_(fps) {}

    static bool acceptsStreamType(uint32_t streamType) { return streamType <= KX_STREAM_DEPTH; }

    uint32_t getWidth() const { return width_; }
    void setWidth(uint32_t width) { width_ = width; }
    uint32_t getHeight() const { return height_; }
    void setHeight(uint32_t height) { height_ = height; }
    uint32_t getFps() const { return fps_; }
    void setFps(uint32_t fps) { fps_ = fps; }

private:
    uint32_t width_;
    uint32_t height_;
    uint32_t fps_;
};

// What the accelerometer and gyroscope profiles share: the device's full-scale and
// output-data-rate codes, written to the sensor when streaming starts.
class MotionStreamProfile : public StreamProfile {
public:
    uint32_t getFullScaleRange() const { return fullScaleRange_; }
    void setFullScaleRange(uint32_t code) { fullScaleRange_ = code; }
    KX_SAMPLE_RATE_EM getSampleRate() const { return sampleRate_; }
    void setSampleRate(KX_SAMPLE_RATE_EM code) { sampleRate_ = code; }

protected:
    MotionStreamProfile(uint32_t streamType, uint32_t format, uint32_t fullScaleRange, KX_SAMPLE_RATE_EM sampleRate)
        : StreamProfile(streamType, format), fullScaleRange_(fullScaleRange), sampleRate_(sampleRate) {}

private:
    uint32_t fullScaleRange_;
    KX_SAMPLE_RATE_EM sampleRate_;
};

class AccelStreamProfile : public MotionStreamProfile {
public:
    explicit AccelStreamProfile(KX_ACCEL_FS_EM fullScaleRange = 0, KX_SAMPLE_RATE_EM sampleRate = 0)
        : MotionStreamProfile(KX_STREAM_ACCEL, KX_FORMAT_ACCEL, fullScaleRange, sampleRate) {}

    static bool acceptsStreamType(uint32_t streamType) { return streamType == KX_STREAM_ACCEL; }
};

class GyroStreamProfile : public MotionStreamProfile {
public:
    explicit GyroStreamProfile(KX_GYRO_FS_EM fullScaleRange = 0, KX_SAMPLE_RATE_EM sampleRate = 0)
        : MotionStreamProfile(KX_STREAM_GYRO, KX_FORMAT_GYRO, fullScaleRange, sampleRate) {}

    static bool acceptsStreamType(uint32_t streamType) { return streamType == KX_STREAM_GYRO; }
};

}  // namespace libkxsensor
