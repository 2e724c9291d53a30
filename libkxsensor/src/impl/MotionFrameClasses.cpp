// kx::AccelFrame and kx::GyroFrame: x, y, z and the temperature, four floats of the payload.
#include <cstring>

#include <kavrix/Frame.hpp>

#include "core/stream/MotionFrame.hpp"
#include "impl/ClassHolders.hpp"

namespace kx {

namespace {

// Reads motion samples by copying the first bytes of a frame's payload into a MotionSample, so its
// field order must stay that of the payload. Each accessor of both classes goes through sampleOf
// and copies afresh, then returns one part of the sample.
struct MotionSample {
    KXAccelValue value;
    float temperature;
};

// The frame must be of class T.
template <class T>
MotionSample sampleOf(libkxsensor::Frame& frame) {
    const T* motion = frame.as<T>();
    MotionSample sample{};
    // A short payload is not read in part: with four floats the struct takes 16 bytes, so a
    // payload of 12 gives zeros for x, y and z too. A zero reading can therefore also mean that
    // there was no data.
    if (motion->getData() != nullptr && motion->getDataSize() >= sizeof sample) {
        std::memcpy(&sample, motion->getData(), sizeof sample);
    }
    return sample;
}

}  // namespace

AccelFrame::AccelFrame(std::unique_ptr<FrameImpl> impl) : Frame(std::move(impl)) {}

AccelFrame::AccelFrame(Frame& other) : Frame(other) {}

AccelFrame::AccelFrame(AccelFrame& other) : Frame(other) {}

KXAccelValue AccelFrame::value() { return sampleOf<libkxsensor::AccelFrame>(*impl_->frame).value; }

float AccelFrame::temperature() { return sampleOf<libkxsensor::AccelFrame>(*impl_->frame).temperature; }

GyroFrame::GyroFrame(std::unique_ptr<FrameImpl> impl) : Frame(std::move(impl)) {}

GyroFrame::GyroFrame(Frame& other) : Frame(other) {}

GyroFrame::GyroFrame(GyroFrame& other) : Frame(other) {}

KXAccelValue GyroFrame::value() { return sampleOf<libkxsensor::GyroFrame>(*impl_->frame).value; }

float GyroFrame::temperature() { return sampleOf<libkxsensor::GyroFrame>(*impl_->frame).temperature; }

}  // namespace kx
