// The IR sensor: its stream, sample checks, messages and the mirror of 16-bit images.
#include "core/sensor/UvcIrSensor.hpp"

#include <cstring>

#include "core/sensor/SixteenBitSamples.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/ImageProcessor.hpp"
#include "core/stream/IrStream.hpp"
#include "core/stream/VideoFrame.hpp"

namespace libkxsensor {

namespace {

const UvcSensorKind kIrKind{
    .sensorType = KX_SENSOR_IR,
    .properties = {KX_SENSOR_PROPERTY_EXPOSURE_INT, KX_SENSOR_PROPERTY_GAIN_INT,
                   KX_SENSOR_PROPERTY_AUTO_EXPOSURE_PRIORITY_INT},
    .startLogLine = "libkxsensor::UvcIrSensor::start",
    .startPrintLine = nullptr,
    .dropName = "IR",
    .dropCondition = kSixteenBitDropCondition,
    .noBufferMessage = " The Ir frame is dropped because there is no buffer to allocate",
    .crashLogName = "Ir",
};

}  // namespace

UvcIrSensor::UvcIrSensor(std::shared_ptr<pal::UvcDevice> device, std::shared_ptr<DeviceCommand> command)
    : UvcSensor(std::move(device), std::move(command), kIrKind) {}

UvcIrSensor::~UvcIrSensor() { stopStreaming(); }

std::shared_ptr<IStream> UvcIrSensor::makeStream(const std::shared_ptr<StreamProfile>& profile,
                                                 const std::shared_ptr<BufferManager>& pool) {
    return std::make_shared<IrStream>(profile, shared_from_this(), pool);
}

uint64_t UvcIrSensor::frameBufferSize(const pal::StreamProfile& profile) const { return sixteenBitImageBytes(profile); }

bool UvcIrSensor::acceptsSampleSize(uint64_t sampleSize, uint64_t bufferSize, uint32_t format) const {
    return fitsSixteenBitBuffer(sampleSize, bufferSize, format);
}

VideoFrame* UvcIrSensor::takeFrame(BufferManager& pool) { return pool.acquireFrame<IRFrame>(); }

void UvcIrSensor::fillFrame(VideoFrame& frame, const Sample& sample) {
    if (!mirror_.load(std::memory_order_relaxed) || !isPlainSixteenBitFormat(sample.format)) {
        UvcSensor::fillFrame(frame, sample);
        return;
    }
    const uint32_t size = sample.object.frameSize;
    if (unmirroredData_.size() < size) {
        unmirroredData_.resize(size);
    }
    unmirrored_.setData(unmirroredData_.data());
    unmirrored_.setBufferSize(static_cast<uint32_t>(unmirroredData_.size()));
    describe(unmirrored_, sample);
    if (size > 0) {
        std::memcpy(unmirroredData_.data(), sample.object.data, size);
    }
    ImageProcessor::mirror16(unmirrored_, frame);
}

}  // namespace libkxsensor
