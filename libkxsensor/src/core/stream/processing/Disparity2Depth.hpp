#pragma once

// The processing block that turns disparity codes into depth.

#include <memory>

#include "core/device/DepthProcessParam.hpp"
#include "core/stream/processing/DisparityTable.hpp"
#include "core/stream/processing/IProcessingBlock.hpp"

namespace libkxsensor {

// Maps 12-bit disparity codes to depth through a table built at init from the stream's settings.
class Disparity2Depth : public IProcessingBlock {
public:
    explicit Disparity2Depth(const DepthProcessParam& param) : param_(param) {}

    void init(uint32_t format) override;
    void process(Frame* in, Frame* out) override;
    bool isEnabled() override { return param_.disparityToDepth != 0; }

private:
    const DepthProcessParam& param_;
    std::unique_ptr<DisparityTable> table_;
};

}  // namespace libkxsensor
