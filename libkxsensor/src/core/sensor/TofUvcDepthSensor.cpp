// The time-of-flight depth sensor: its stream, buffer size, sample check and messages.
#include "core/sensor/TofUvcDepthSensor.hpp"

#include <iostream>

#include "core/sensor/SixteenBitSamples.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/TofDepthStream.hpp"

namespace libkxsensor {

namespace {
const std::set<uint32_t> tofProperties = {KX_SENSOR_PROPERTY_ENABLE_AUTO_EXPOSURE_BOOL,
                                          KX_SENSOR_PROPERTY_EXPOSURE_INT};
}

TofUvcDepthSensor::TofUvcDepthSensor(std::shared_ptr<pal::UvcDevice> device, std::shared_ptr<DeviceCommand> command)
    : UvcSensor(std::move(device), std::move(command), KX_SENSOR_DEPTH, tofProperties) {}

TofUvcDepthSensor::~TofUvcDepthSensor() { stopStreaming(); }

void TofUvcDepthSensor::announceStart() { std::cout << "libkxsensor::TofUvcDepthSensor::start" << std::endl; }

std::shared_ptr<IStream> TofUvcDepthSensor::makeStream(const std::shared_ptr<StreamProfile>& profile,
                                                       const std::shared_ptr<BufferManager>& pool) {
    return std::make_shared<TofDepthStream>(profile, shared_from_this(), pool);
}

uint64_t TofUvcDepthSensor::frameBufferSize(const pal::StreamProfile& profile) const {
    return sixteenBitImageBytes(profile);
}

bool TofUvcDepthSensor::acceptsSampleSize(uint64_t sampleSize, uint64_t bufferSize, uint32_t /*format*/) const {
    return sampleSize == bufferSize;
}

std::string TofUvcDepthSensor::sizeDropMessage(uint64_t sampleSize, uint64_t bufferSize) const {
    return " The Tof frame is dropped because frameSize=" + std::to_string(sampleSize) +
           " except frameSize=" + std::to_string(bufferSize);
}

const char* TofUvcDepthSensor::noBufferMessage() const {
    return " The Tof Depth frame is dropped because there is no buffer to allocate";
}

VideoFrame* TofUvcDepthSensor::takeFrame(BufferManager& pool) { return pool.acquireFrame<DepthFrame>(); }

}  // namespace libkxsensor
