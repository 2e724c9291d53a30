// The speckle-filter block: default limits and the filter run on 16-bit depth.
#include "core/stream/processing/SoftFilter.hpp"

#include <cstring>

#include "common/Types.hpp"
#include "core/stream/Frame.hpp"
#include "platform/postfilter/SpeckleFilter.hpp"

namespace libkxsensor {

namespace {
// The limits a device left at 0 gets.
constexpr int32_t kDefaultMaxSpeckleSize = 960;
constexpr int32_t kDefaultMaxDiff = 16;
}  // namespace

void SoftFilter::init(uint32_t /*format*/) {
    if (param_.maxSpeckleSize == 0) {
        param_.maxSpeckleSize = kDefaultMaxSpeckleSize;
    }
    if (param_.maxDiff == 0) {
        param_.maxDiff = kDefaultMaxDiff;
    }
}

void SoftFilter::process(Frame* in, Frame* out) {
    const uint32_t width = in->getWidth();
    const uint32_t height = in->getHeight();
    const size_t pixels = size_t{width} * height;
    const size_t bytes = pixels * 2;
    if (bytes > in->getDataSize() || bytes > in->getBufferSize() || bytes > out->getBufferSize()) {
        throw invalid_value_exception("depth frame does not hold the image the speckle filter works on");
    }
    out->setIndex(in->getIndex());
    scratch_.resize(pixels * 9);  // allocates only when the image grows
    softfilter(scratch_.data(), reinterpret_cast<uint16_t*>(in->getData()), int32_t(width), int32_t(height),
               param_.maxDiff, param_.maxSpeckleSize, 0);
    std::memcpy(out->getData(), in->getData(), bytes);
    out->setDataSize(uint32_t(bytes));
}

}  // namespace libkxsensor
