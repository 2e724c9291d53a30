#pragma once

// The processing block that decodes run-length-coded depth.

#include "core/device/DepthProcessParam.hpp"
#include "core/stream/processing/IProcessingBlock.hpp"

namespace libkxsensor {

// Turns run-length-coded depth (format 21) into 16-bit depth (format 8, w × h × 2 bytes).
// The coded stream is swapped into the output frame, decoded back into the input frame and
// unpacked into the output frame.
class RLEDecoder : public IProcessingBlock {
public:
    // The settings are the stream's copy: switching `rleDecode` takes effect from the next frame.
    explicit RLEDecoder(const DepthProcessParam& param) : param_(param) {}

    void init(uint32_t format) override { format_ = format; }
    void process(Frame* in, Frame* out) override;
    bool isEnabled() override;

private:
    const DepthProcessParam& param_;
    uint32_t format_ = 0;
};

}  // namespace libkxsensor
