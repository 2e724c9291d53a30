// The format-conversion filter's MJPEG conversions on a sample as the camera sends it: the
// frame's size, the conversion and the sample's bytes are the fuzzer's. A sample that does not
// decode gives no frame; nothing is read or written outside the frames.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzInput.hpp"
#include "TouchBytes.hpp"

#include "core/stream/BufferManager.hpp"
#include "core/stream/FrameReference.hpp"
#include "core/stream/VideoFrame.hpp"
#include "pipeline/Filter/FormatConvertFilter.hpp"

namespace {

using namespace libkxsensor;

constexpr size_t kMaxSample = 64 * 1024;
constexpr uint32_t kMjpegTypes[] = {KX_CONVERT_MJPG_TO_I420, KX_CONVERT_MJPG_TO_NV21, KX_CONVERT_MJPG_TO_RGB888};

}  // namespace

// Input: width and height (one byte each, 1 to 256), the conversion (one byte), then the sample.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const uint32_t width = input.byte() + 1u;
    const uint32_t height = input.byte() + 1u;
    const uint32_t type = kMjpegTypes[input.byte() % 3];
    const std::vector<uint8_t> sample = input.bytes(kMaxSample);
    if (sample.empty()) {
        return 0;
    }

    const std::shared_ptr<BufferManager> pool = BufferManager::create();
    pool->setFrameBufferSize(static_cast<uint32_t>(sample.size()));
    ColorFrame* frame = pool->acquireFrame<ColorFrame>();
    frame->addRef();
    const FrameReference<> owned(frame);
    std::copy(sample.begin(), sample.end(), frame->getData());
    frame->setFormat(KX_FORMAT_MJPG);
    frame->setWidth(width);
    frame->setHeight(height);

    // One filter for every input, so that a sample meets what earlier ones left behind.
    static const auto filter = std::make_shared<FormatConvertFilter>();
    filter->setFormat(type);
    const FrameReference<> output(filter->process(frame));
    if (output) {
        touchBytes(output->getData(), output->getDataSize());
    }
    return 0;
}
