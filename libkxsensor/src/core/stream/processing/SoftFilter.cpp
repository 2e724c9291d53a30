#include "core/stream/processing/SoftFilter.hpp"

#include <cstring>

#include <glog/logging.h>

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
    partialFrameLogged_ = false;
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
        passUnfiltered(*in, *out);
        return;
    }
    out->setIndex(in->getIndex());
    scratch_.resize(pixels * 9);  // allocates only when the image grows
    softfilter(scratch_.data(), reinterpret_cast<uint16_t*>(in->getData()), int32_t(width), int32_t(height),
               param_.maxDiff, param_.maxSpeckleSize, 0);
    std::memcpy(out->getData(), in->getData(), bytes);
    out->setDataSize(uint32_t(bytes));
}

// Coded depth with decoding off holds less than the image: it goes on as it came, as through the
// disparity block; the first such frame of a run is logged.
void SoftFilter::passUnfiltered(const Frame& in, Frame& out) {
    const uint32_t size = in.getDataSize();
    if (size > in.getBufferSize() || size > out.getBufferSize()) {
        throw invalid_value_exception("depth frame does not fit its buffers");
    }
    if (!partialFrameLogged_) {
        LOG(WARNING) << "Depth frame of " << size << " bytes does not hold the " << in.getWidth() << "x"
                     << in.getHeight() << " image; passed on without speckle filtering";
        partialFrameLogged_ = true;
    }
    out.setIndex(in.getIndex());
    if (size > 0) {
        std::memcpy(out.getData(), in.getData(), size);
    }
    out.setDataSize(size);
}

}  // namespace libkxsensor
