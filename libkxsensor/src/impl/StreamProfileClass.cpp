// kx::StreamProfile and its video, accelerometer and gyroscope views; the views look at the
// internal profile's stream type, not at the class of the object.
#include <kavrix/StreamProfile.hpp>

#include "impl/ClassHolders.hpp"

namespace kx {

namespace {

template <class T>
std::shared_ptr<T> internalAs(const std::unique_ptr<StreamProfileImpl>& impl) {
    return impl->profile->as<T>();
}

}  // namespace

StreamProfile::StreamProfile(std::unique_ptr<StreamProfileImpl> impl) : impl_(std::move(impl)) {}

StreamProfile::StreamProfile(StreamProfile& other)
    : std::enable_shared_from_this<StreamProfile>(), impl_(std::move(other.impl_)) {}

StreamProfile::~StreamProfile() = default;

kx_stream_type StreamProfile::type() { return static_cast<kx_stream_type>(impl_->profile->getStreamType()); }

kx_format StreamProfile::format() { return static_cast<kx_format>(impl_->profile->getFormat()); }

VideoStreamProfile::VideoStreamProfile(StreamProfile& other) : StreamProfile(other) {}

VideoStreamProfile::VideoStreamProfile(VideoStreamProfile& other) : StreamProfile(other) {}

uint32_t VideoStreamProfile::width() { return internalAs<libkxsensor::VideoStreamProfile>(impl_)->getWidth(); }

uint32_t VideoStreamProfile::height() { return internalAs<libkxsensor::VideoStreamProfile>(impl_)->getHeight(); }

uint32_t VideoStreamProfile::fps() { return internalAs<libkxsensor::VideoStreamProfile>(impl_)->getFps(); }

AccelStreamProfile::AccelStreamProfile(StreamProfile& other) : StreamProfile(other) {}

AccelStreamProfile::AccelStreamProfile(AccelStreamProfile& other) : StreamProfile(other) {}

KX_ACCEL_FS_EM AccelStreamProfile::fullScaleRange() {
    return internalAs<libkxsensor::AccelStreamProfile>(impl_)->getFullScaleRange();
}

KX_SAMPLE_RATE_EM AccelStreamProfile::sampleRate() {
    return internalAs<libkxsensor::AccelStreamProfile>(impl_)->getSampleRate();
}

GyroStreamProfile::GyroStreamProfile(StreamProfile& other) : StreamProfile(other) {}

GyroStreamProfile::GyroStreamProfile(GyroStreamProfile& other) : StreamProfile(other) {}

KX_GYRO_FS_EM GyroStreamProfile::fullScaleRange() {
    return internalAs<libkxsensor::GyroStreamProfile>(impl_)->getFullScaleRange();
}

KX_SAMPLE_RATE_EM GyroStreamProfile::sampleRate() {
    return internalAs<libkxsensor::GyroStreamProfile>(impl_)->getSampleRate();
}

}  // namespace kx
