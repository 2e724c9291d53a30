#pragma once

// The infrared sensor over a UVC interface.

#include <atomic>
#include <memory>
#include <vector>

#include "core/sensor/UvcSensor.hpp"
#include "core/stream/Frame.hpp"

namespace libkxsensor {

// Infrared (type 1): 8- or 16-bit images; 16-bit ones (formats 0 and 8) can be mirrored.
class UvcIrSensor final : public UvcSensor {
public:
    explicit UvcIrSensor(std::shared_ptr<pal::UvcDevice> device, std::shared_ptr<DeviceCommand> command = nullptr);
    ~UvcIrSensor() override;

    void setMirror(bool mirror) override { mirror_.store(mirror, std::memory_order_relaxed); }
    bool isMirror() override { return mirror_.load(std::memory_order_relaxed); }

protected:
    std::shared_ptr<IStream> makeStream(const std::shared_ptr<StreamProfile>& profile,
                                        const std::shared_ptr<BufferManager>& pool) override;

    uint64_t frameBufferSize(const pal::StreamProfile& profile) const override;
    bool acceptsSampleSize(uint64_t sampleSize, uint64_t bufferSize, uint32_t format) const override;
    VideoFrame* takeFrame(BufferManager& pool) override;
    void fillFrame(VideoFrame& frame, const Sample& sample) override;

private:
    std::atomic<bool> mirror_{false};
    // The sample as it came, for the mirror; used on the delivery thread only.
    Frame unmirrored_;
    std::vector<uint8_t> unmirroredData_;
};

}  // namespace libkxsensor
