// The colour sensor: its stream, a pool sized by the profile's code, sample checks and messages.
#include "core/sensor/UvcRgbSensor.hpp"

#include "common/Constants.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/VideoFrame.hpp"

namespace libkxsensor {

namespace {

const UvcSensorKind kColorKind{
    .sensorType = KX_SENSOR_COLOR,
    .properties = {KX_SENSOR_PROPERTY_ENABLE_AUTO_EXPOSURE_BOOL, KX_SENSOR_PROPERTY_EXPOSURE_INT,
                   KX_SENSOR_PROPERTY_GAIN_INT, KX_SENSOR_PROPERTY_ENABLE_AUTO_WHITE_BALANCE_BOOL,
                   KX_SENSOR_PROPERTY_WHITE_BALANCE_INT, KX_SENSOR_PROPERTY_BRIGHTNESS_INT,
                   KX_SENSOR_PROPERTY_SHARPNESS_INT, KX_SENSOR_PROPERTY_SATURATION_INT, KX_SENSOR_PROPERTY_CONTRAST_INT,
                   KX_SENSOR_PROPERTY_ROLL_INT, KX_SENSOR_PROPERTY_AUTO_EXPOSURE_PRIORITY_INT,
                   KX_SENSOR_PROPERTY_HUE_INT},
    .startLogLine = "libkxsensor::UvcRgbSensor::start",
    .startPrintLine = nullptr,
    .dropName = "Color",
    .dropCondition = " except frameSize <=",
    .noBufferMessage = " The Color frame is dropped because there is no buffer to allocate",
    .crashLogName = "Color",
};

}  // namespace

UvcRgbSensor::UvcRgbSensor(std::shared_ptr<pal::UvcDevice> device, std::shared_ptr<DeviceCommand> command)
    : UvcSensor(std::move(device), std::move(command), kColorKind) {}

UvcRgbSensor::~UvcRgbSensor() { stopStreaming(); }

uint64_t UvcRgbSensor::frameBufferSize(const pal::StreamProfile& profile) const {
    const uint64_t pixels = uint64_t{profile.width} * profile.height;
    switch (profile.fourcc) {
    case packFourcc("MJPG"):
    case packFourcc("H264"):
    case packFourcc("H265"):
    case packFourcc("HEVC"): return pixels;
    case packFourcc("YUYV"):
    case packFourcc("YUY2"): return pixels * 2;
    default: return pixels * 3;
    }
}

bool UvcRgbSensor::acceptsSampleSize(uint64_t sampleSize, uint64_t bufferSize, uint32_t /*format*/) const {
    return sampleSize <= bufferSize;
}

VideoFrame* UvcRgbSensor::takeFrame(BufferManager& pool) { return pool.acquireFrame<ColorFrame>(); }

}  // namespace libkxsensor
