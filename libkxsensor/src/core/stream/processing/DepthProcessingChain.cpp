// Assembly of the depth chain's blocks under their keys.
#include "core/stream/processing/DepthProcessingChain.hpp"

#include "core/stream/processing/Disparity2Depth.hpp"
#include "core/stream/processing/RLEDecoder.hpp"
#include "core/stream/processing/SoftFilter.hpp"

namespace libkxsensor {

namespace {
// Builds the depth chain by creating three blocks from one shared settings object and adding each
// under its own key; the keys rise in the order the blocks are added.
enum ChainKey { kRleDecoder = 0, kSoftFilter = 1, kDisparity2Depth = 2 };
}  // namespace

std::shared_ptr<ProcessingManager> makeDepthProcessingChain(DepthProcessParam& param) {
    auto chain = std::make_shared<ProcessingManager>();
    // The settings are passed on as an lvalue, not moved, so the same object can serve all three
    // blocks.
    chain->addBlock(std::make_shared<RLEDecoder>(param), kRleDecoder);
    chain->addBlock(std::make_shared<SoftFilter>(param), kSoftFilter);
    chain->addBlock(std::make_shared<Disparity2Depth>(param), kDisparity2Depth);
    return chain;
}

}  // namespace libkxsensor
