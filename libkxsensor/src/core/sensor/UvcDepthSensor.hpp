#pragma once

// The structured-light depth sensor over a UVC interface.

#include <atomic>
#include <memory>

#include "core/device/DepthProcessParam.hpp"
#include "core/sensor/UvcSensor.hpp"

namespace libkxsensor {

// Structured-light depth (type 3): 16-bit depth, or run-length-coded depth that the camera sends
// under the MJPG code (format 21). Frames carry the value scale, times 4 for coded depth.
class UvcDepthSensor final : public UvcSensor {
public:
    UvcDepthSensor(std::shared_ptr<pal::UvcDevice> device, const DepthProcessParam& param);
    UvcDepthSensor(std::shared_ptr<pal::UvcDevice> device, std::shared_ptr<DeviceCommand> command,
                   const DepthProcessParam& param);
    ~UvcDepthSensor() override;

    void setValueScale(float scale) override { valueScale_.store(scale, std::memory_order_relaxed); }
    float getValueScale() override { return valueScale_.load(std::memory_order_relaxed); }
    // Keeps a copy and hands it to the sensor's depth stream.
    void setDisparityParam(const DepthProcessParam& param);

protected:
    // NV12 makes no depth profile; MJPG is run-length-coded depth.
    std::optional<uint32_t> formatOfCode(uint32_t fourcc) const override;
    // Writes the frame rate to the camera.
    void prepareDevice(const VideoStreamProfile& profile) override;
    std::shared_ptr<IStream> makeStream(const std::shared_ptr<StreamProfile>& profile,
                                        const std::shared_ptr<BufferManager>& pool) override;

    uint64_t frameBufferSize(const pal::StreamProfile& profile) const override;
    bool acceptsSampleSize(uint64_t sampleSize, uint64_t bufferSize, uint32_t format) const override;
    VideoFrame* takeFrame(BufferManager& pool) override;
    void fillFrame(VideoFrame& frame, const Sample& sample) override;

private:
    DepthProcessParam param_;  // under the control lock
    std::atomic<float> valueScale_{1.0f};
};

}  // namespace libkxsensor
