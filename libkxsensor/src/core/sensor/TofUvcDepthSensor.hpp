#pragma once

// The time-of-flight depth sensor over a UVC interface.

#include <memory>

#include "core/sensor/UvcSensor.hpp"

namespace libkxsensor {

// Time-of-flight depth (type 3): 16-bit depth of exactly width x height pixels. Exceptions
// around a sample are left to the platform.
class TofUvcDepthSensor final : public UvcSensor {
public:
    TofUvcDepthSensor(std::shared_ptr<pal::UvcDevice> device, std::shared_ptr<DeviceCommand> command);
    ~TofUvcDepthSensor() override;

protected:
    std::shared_ptr<IStream> makeStream(const std::shared_ptr<StreamProfile>& profile,
                                        const std::shared_ptr<BufferManager>& pool) override;

    uint64_t frameBufferSize(const pal::StreamProfile& profile) const override;
    bool acceptsSampleSize(uint64_t sampleSize, uint64_t bufferSize, uint32_t format) const override;
    VideoFrame* takeFrame(BufferManager& pool) override;
};

}  // namespace libkxsensor
