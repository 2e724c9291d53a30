#pragma once

// The depth stream's processing chain.

#include <memory>

#include "core/device/DepthProcessParam.hpp"
#include "core/stream/processing/ProcessingManager.hpp"

namespace libkxsensor {

// The depth path's chain, in the order it runs: run-length decoding, speckle filter,
// disparity-to-depth conversion. The blocks read `param` (the stream's copy of the device's
// settings), which must outlive the chain.
std::shared_ptr<ProcessingManager> makeDepthProcessingChain(DepthProcessParam& param);

}  // namespace libkxsensor
