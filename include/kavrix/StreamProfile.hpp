// The ways a sensor can stream: the stream profile with its video, accelerometer and gyroscope
// views, and the list of a sensor's profiles.
#ifndef KAVRIX_STREAM_PROFILE_HPP
#define KAVRIX_STREAM_PROFILE_HPP

#include <cstdint>
#include <memory>

#include <kavrix/KXExport.h>
#include <kavrix/KXTypes.h>

namespace kx {

struct StreamProfileImpl;
struct StreamProfileListImpl;
class Config;
class Sensor;

// Copying takes the profile over: the source is left without one and may only be destroyed.
// The typed views test the profile's stream type (0 to 3 video, 4 accelerometer, 5 gyroscope),
// not the class of the object, and raise the library's unsupported-operation error
// "unsupported operation, object's type is not require type" on a mismatch.
class KX_API StreamProfile : public std::enable_shared_from_this<StreamProfile> {
public:
    explicit StreamProfile(std::unique_ptr<StreamProfileImpl> impl);
    StreamProfile(StreamProfile& other);
    ~StreamProfile();

    kx_stream_type type();
    kx_format format();

protected:
    std::unique_ptr<StreamProfileImpl> impl_;

private:
    friend class Config;
    friend class Sensor;

    StreamProfile& operator=(const StreamProfile&);
};

class KX_API VideoStreamProfile : public StreamProfile {
public:
    VideoStreamProfile(StreamProfile& other);
    VideoStreamProfile(VideoStreamProfile& other);

    uint32_t width();
    uint32_t height();
    uint32_t fps();
};

class KX_API AccelStreamProfile : public StreamProfile {
public:
    AccelStreamProfile(StreamProfile& other);
    AccelStreamProfile(AccelStreamProfile& other);

    KX_ACCEL_FS_EM fullScaleRange();
    KX_SAMPLE_RATE_EM sampleRate();
};

class KX_API GyroStreamProfile : public StreamProfile {
public:
    GyroStreamProfile(StreamProfile& other);
    GyroStreamProfile(GyroStreamProfile& other);

    KX_GYRO_FS_EM fullScaleRange();
    KX_SAMPLE_RATE_EM sampleRate();
};

class KX_API StreamProfileList {
public:
    explicit StreamProfileList(std::unique_ptr<StreamProfileListImpl> impl);
    ~StreamProfileList();

    uint32_t count();
    // Index at or past count(): std::runtime_error "index out of range!".
    std::shared_ptr<StreamProfile> getProfile(uint32_t index) const;

private:
    StreamProfileList(const StreamProfileList&);
    StreamProfileList& operator=(const StreamProfileList&);

    std::unique_ptr<StreamProfileListImpl> impl_;
};

}  // namespace kx

#endif
