// The run-length decoding block over a frame pair.
#include "core/stream/processing/RLEDecoder.hpp"

#include <cstring>

#include "common/Types.hpp"
#include "core/stream/Frame.hpp"
#include "core/stream/processing/DepthRleDecoding.hpp"

namespace libkxsensor {

bool RLEDecoder::isEnabled() { return param_.rleDecode && format_ == KX_FORMAT_RLE; }

void RLEDecoder::process(Frame* in, Frame* out) {
    const size_t coded = in->getDataSize();
    const uint32_t width = in->getWidth();
    const uint32_t height = in->getHeight();
    const size_t total = size_t{width} * height * 2;
    // The stream is swapped into `out` (rounded up to whole words), decoded into `in` and
    // unpacked into `out`: every buffer must hold its part, whatever sizes the camera sent.
    if (coded > in->getBufferSize() || (coded + 1) / 2 * 2 > out->getBufferSize() || total > in->getBufferSize() ||
        total > out->getBufferSize()) {
        throw invalid_value_exception("run-length-coded depth frame does not fit its buffers");
    }
    rle::swapBytePairs(in->getData(), coded, out->getData());
    const size_t rowBytes = rle::packedRowBytes(width) * height;
    const size_t decoded = rle::decodeRuns(out->getData(), coded, in->getData(), total);
    if (decoded < rowBytes) {
        // A stream cut short leaves empty pixels, not what the buffer held before.
        std::memset(in->getData() + decoded, 0, rowBytes - decoded);
    }
    rle::unpackRows(in->getData(), width, height, reinterpret_cast<uint16_t*>(out->getData()));
    out->copyInfo(*in);
    out->setDataSize(uint32_t(total));
    out->setFormat(KX_FORMAT_Y16);
}

}  // namespace libkxsensor
