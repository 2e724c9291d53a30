// The whole depth chain on one frame as the camera hands it over: the image size, the data size
// it claims and the bytes it sent are the fuzzer's, the frames are the pool's of a fixed buffer
// size. A frame that does not fit is refused; nothing is read or written outside the frames.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzInput.hpp"

#include "common/Types.hpp"
#include "core/device/DepthProcessParam.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/processing/DepthProcessingChain.hpp"

namespace {

using namespace libkxsensor;

constexpr uint32_t kBufferSize = 64 * 32 * 2;

DepthFrame* take(BufferManager& pool, uint32_t width, uint32_t height) {
    DepthFrame* frame = pool.acquireFrame<DepthFrame>();
    frame->addRef();
    frame->setWidth(width);
    frame->setHeight(height);
    return frame;
}

}  // namespace

// Input: width and height (one byte each, up to twice what the buffer holds), the blocks and
// the format (one byte), the claimed data size (two bytes, up to twice the buffer), the depth
// settings (13 bytes), then the frame's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const uint32_t width = input.byte() % 128 + 1;
    const uint32_t height = input.byte() % 64 + 1;
    const uint8_t switches = input.byte();
    const uint32_t claimed = input.u16() % (2 * kBufferSize);

    DepthProcessParam param;
    param.rleDecode = switches & 1;
    param.softFilterEnabled = switches & 2;
    param.disparityToDepth = switches & 4;
    param.referenceDistance = input.u16();
    param.subpixelScale = input.byte();
    param.pixelSize = input.byte() / 1000.0;
    param.baselineFactor = input.byte() / 10.0f;
    param.disparityOffset = input.byte();
    param.minDepth = input.u16();
    param.maxDepth = input.u16();
    param.maxSpeckleSize = input.u16();
    param.maxDiff = int8_t(input.byte());
    const std::vector<uint8_t> bytes = input.bytes(kBufferSize);
    const std::shared_ptr<ProcessingManager> chain = makeDepthProcessingChain(param);
    chain->initAll((switches & 8) ? KX_FORMAT_Y16 : KX_FORMAT_RLE);

    const std::shared_ptr<BufferManager> pool = BufferManager::create();
    pool->setFrameBufferSize(kBufferSize);
    DepthFrame* in = take(*pool, width, height);
    DepthFrame* out = take(*pool, width, height);
    std::copy(bytes.begin(), bytes.end(), in->getData());
    in->setDataSize(claimed);
    out->copyInfo(*in);
    try {
        chain->process(in, out);
    } catch (const invalid_value_exception&) {
    }
    in->release();
    out->release();
    return 0;
}
