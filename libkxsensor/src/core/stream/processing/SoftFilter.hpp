#pragma once

#include <cstdint>
#include <vector>

#include "core/device/DepthProcessParam.hpp"
#include "core/stream/processing/IProcessingBlock.hpp"

namespace libkxsensor {

// Removes speckles from 16-bit depth with the speckle filter, in place in the input frame,
// then copies the image into the output frame. A frame that does not hold the whole image is
// copied unfiltered, with one WARNING line per run (from one init to the next).
class SoftFilter : public IProcessingBlock {
public:
    // `param` is the stream's copy; init fills in default limits there.
    explicit SoftFilter(DepthProcessParam& param) : param_(param) {}

    void init(uint32_t format) override;
    void process(Frame* in, Frame* out) override;
    bool isEnabled() override { return param_.softFilterEnabled != 0; }

private:
    void passUnfiltered(const Frame& in, Frame& out);

    DepthProcessParam& param_;
    bool partialFrameLogged_ = false;
    std::vector<uint8_t> scratch_;  // w × h × 9 bytes, resized only when the image size changes
};

}  // namespace libkxsensor
