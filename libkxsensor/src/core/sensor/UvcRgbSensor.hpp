#pragma once

// The colour sensor over a UVC interface.

#include <memory>

#include "core/sensor/UvcSensor.hpp"

namespace libkxsensor {

// Colour (type 2): packed YUV, planar and compressed images; the pool is sized by the
// sample's four-character code.
class UvcRgbSensor final : public UvcSensor {
public:
    explicit UvcRgbSensor(std::shared_ptr<pal::UvcDevice> device, std::shared_ptr<DeviceCommand> command = nullptr);
    ~UvcRgbSensor() override;

protected:
    // Compressed codes width x height, YUYV and YUY2 two bytes a pixel, anything else three.
    uint64_t frameBufferSize(const pal::StreamProfile& profile) const override;
    bool acceptsSampleSize(uint64_t sampleSize, uint64_t bufferSize, uint32_t format) const override;
    VideoFrame* takeFrame(BufferManager& pool) override;
};

}  // namespace libkxsensor
