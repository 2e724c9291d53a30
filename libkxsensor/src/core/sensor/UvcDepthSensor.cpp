// The structured-light depth sensor: format remap, frame rate, depth settings and frame filling.
#include "core/sensor/UvcDepthSensor.hpp"

#include <glog/logging.h>

#include "common/Constants.hpp"
#include "core/command/DeviceCommand.hpp"
#include "core/sensor/SixteenBitSamples.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/DepthStream.hpp"

namespace libkxsensor {

namespace {

const UvcSensorKind kDepthKind{
    .sensorType = KX_SENSOR_DEPTH,
    .properties = {KX_SENSOR_PROPERTY_EXPOSURE_INT, KX_SENSOR_PROPERTY_GAIN_INT,
                   KX_SENSOR_PROPERTY_AUTO_EXPOSURE_PRIORITY_INT},
    .startLogLine = nullptr,
    .startPrintLine = nullptr,
    .dropName = "Depth",
    .dropCondition = kSixteenBitDropCondition,
    .noBufferMessage = " The Depth frame is dropped because there is no buffer to allocate",
    .crashLogName = "Depth",
};

constexpr float kCodedDepthScale = 4.0f;

}  // namespace

UvcDepthSensor::UvcDepthSensor(std::shared_ptr<pal::UvcDevice> device, const DepthProcessParam& param)
    : UvcDepthSensor(std::move(device), nullptr, param) {}

UvcDepthSensor::UvcDepthSensor(std::shared_ptr<pal::UvcDevice> device, std::shared_ptr<DeviceCommand> command,
                               const DepthProcessParam& param)
    : UvcSensor(std::move(device), std::move(command), kDepthKind), param_(param) {}

UvcDepthSensor::~UvcDepthSensor() { stopStreaming(); }

std::optional<uint32_t> UvcDepthSensor::formatOfCode(uint32_t fourcc) const {
    if (fourcc == packFourcc("NV12")) {
        return std::nullopt;
    }
    if (fourcc == packFourcc("MJPG")) {
        return KX_FORMAT_RLE;
    }
    return UvcSensor::formatOfCode(fourcc);
}

void UvcDepthSensor::setDisparityParam(const DepthProcessParam& param) {
    std::lock_guard lock(controlMutex());
    param_ = param;
    if (!currentStream()) {
        LOG(ERROR) << "iStream_ is nullptr";
        return;
    }
    if (auto stream = std::dynamic_pointer_cast<DepthStream>(currentStream())) {
        stream->setDisparityParam(param_);
    }
}

void UvcDepthSensor::prepareDevice(const VideoStreamProfile& profile) {
    if (!command()) {
        return;
    }
    try {
        command()->setPropertyValue(KX_DEVICE_PROPERTY_DEPTH_FRAME_RATE_INT, profile.getFps());
    } catch (const std::exception&) {
        LOG(ERROR) << "setProperty to set depth frame rate failed!";
    }
}

std::shared_ptr<IStream> UvcDepthSensor::makeStream(const std::shared_ptr<StreamProfile>& profile,
                                                    const std::shared_ptr<BufferManager>& pool) {
    auto stream = std::make_shared<DepthStream>(profile, shared_from_this(), pool);
    stream->setDisparityParam(param_);
    return stream;
}

uint64_t UvcDepthSensor::frameBufferSize(const pal::StreamProfile& profile) const {
    return sixteenBitImageBytes(profile);
}

bool UvcDepthSensor::acceptsSampleSize(uint64_t sampleSize, uint64_t bufferSize, uint32_t format) const {
    return fitsSixteenBitBuffer(sampleSize, bufferSize, format);
}

VideoFrame* UvcDepthSensor::takeFrame(BufferManager& pool) { return pool.acquireFrame<DepthFrame>(); }

void UvcDepthSensor::fillFrame(VideoFrame& frame, const Sample& sample) {
    const float scale = valueScale_.load(std::memory_order_relaxed);
    static_cast<DepthFrame&>(frame).setValueScale(sample.format == KX_FORMAT_RLE ? scale * kCodedDepthScale : scale);
    UvcSensor::fillFrame(frame, sample);
}

}  // namespace libkxsensor
