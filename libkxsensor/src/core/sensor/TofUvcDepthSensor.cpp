// The time-of-flight depth sensor: its stream, buffer size, sample check and messages.
#include "core/sensor/TofUvcDepthSensor.hpp"

#include "core/sensor/SixteenBitSamples.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/TofDepthStream.hpp"

namespace libkxsensor {

namespace {

const UvcSensorKind kTofKind{
    .sensorType = KX_SENSOR_DEPTH,
    .properties = {KX_SENSOR_PROPERTY_ENABLE_AUTO_EXPOSURE_BOOL, KX_SENSOR_PROPERTY_EXPOSURE_INT},
    .startLogLine = nullptr,
    .startPrintLine = "libkxsensor::TofUvcDepthSensor::start",
    .dropName = "Tof",
    .dropCondition = " except frameSize=",
    .noBufferMessage = " The Tof Depth frame is dropped because there is no buffer to allocate",
    .crashLogName = nullptr,
};

}  // namespace

TofUvcDepthSensor::TofUvcDepthSensor(std::shared_ptr<pal::UvcDevice> device, std::shared_ptr<DeviceCommand> command)
    : UvcSensor(std::move(device), std::move(command), kTofKind) {}

// Streaming must stop here and not be left to the base destructor: by then this class's part is
// gone, and virtual calls no longer reach the overrides below.
TofUvcDepthSensor::~TofUvcDepthSensor() { stopStreaming(); }

std::shared_ptr<IStream> TofUvcDepthSensor::makeStream(const std::shared_ptr<StreamProfile>& profile,
                                                       const std::shared_ptr<BufferManager>& pool) {
    // shared_from_this needs a sensor that is already owned by a shared pointer, so no stream can
    // be made from the constructor.
    return std::make_shared<TofDepthStream>(profile, shared_from_this(), pool);
}

// Two bytes per pixel whatever the profile's format: 640 x 480 gives 614400 bytes.
uint64_t TofUvcDepthSensor::frameBufferSize(const pal::StreamProfile& profile) const {
    return sixteenBitImageBytes(profile);
}

// Stricter than the shared fitsSixteenBitBuffer, which lets coded samples be shorter than the
// buffer: here a sample one byte short is refused in every format.
bool TofUvcDepthSensor::acceptsSampleSize(uint64_t sampleSize, uint64_t bufferSize, uint32_t /*format*/) const {
    return sampleSize == bufferSize;
}

VideoFrame* TofUvcDepthSensor::takeFrame(BufferManager& pool) { return pool.acquireFrame<DepthFrame>(); }

}  // namespace libkxsensor
