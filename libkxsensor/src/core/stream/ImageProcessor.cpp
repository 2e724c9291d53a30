// Colour conversions to packed RGB through libyuv, and the 16-bit row mirror.
#include "core/stream/ImageProcessor.hpp"

#include <climits>
#include <string>

#include <libyuv.h>

#include "common/Types.hpp"

namespace libkxsensor {

namespace {
// Luma, and two chroma planes of at most half as many bytes each (odd sizes round up).
constexpr size_t kScratchBytes = size_t{ImageProcessor::kMaxYuyvPixels} * 2;
}  // namespace

// Turns I420 and YUYV images into packed RGB and mirrors 16-bit images, leaving the pixel work to
// libyuv. The I420 path reads its planes straight from the source, while the YUYV path first
// splits the image into planes in scratch_ and then converts those. Since scratch_ is overwritten
// by each YUYV call, two such calls on one processor must not overlap. The mirror touches no
// member and works only on the two frames it is given.
void ImageProcessor::I420ToRGB(const uint8_t* source, uint32_t width, uint32_t height, uint8_t* destination) {
    const uint64_t lumaBytes = uint64_t{width} * height;
    const int chromaStride = static_cast<int>(width / 2);
    // The planes lie back to back: for 640x480, U starts at byte 307200 and V at 307200 + 76800 =
    // 384000.
    libyuv::I420ToRAW(source, static_cast<int>(width), source + lumaBytes, chromaStride,
                      source + lumaBytes + lumaBytes / 4, chromaStride, destination, static_cast<int>(width * 3),
                      static_cast<int>(width), static_cast<int>(height));
}

void ImageProcessor::YUYVToRGB(const uint8_t* source, uint32_t width, uint32_t height, uint8_t* destination) {
    // The product is taken in 64 bits because a 32-bit one could wrap: 65536 x 65536 would become
    // 0 and pass.
    if (uint64_t{width} * height > kMaxYuyvPixels) {
        throw invalid_value_exception("YUYV image of " + std::to_string(width) + "x" + std::to_string(height) +
                                      " does not fit the conversion planes of " + std::to_string(kMaxYuyvPixels) +
                                      " pixels");
    }
    // Allocated once at full size, so later images of any accepted shape reuse it; it can stay
    // uninitialised because the planes are written before they are read.
    if (!scratch_) {
        scratch_ = std::make_unique_for_overwrite<uint8_t[]>(kScratchBytes);
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    // Rounds up so that an odd last column or row keeps its chroma: 5x3 gives a stride of 3 and
    // two chroma rows, with U at byte 15 and V at 21.
    const int chromaStride = (w + 1) / 2;
    uint8_t* y = scratch_.get();
    uint8_t* u = y + size_t{width} * height;
    uint8_t* v = u + size_t(chromaStride) * ((h + 1) / 2);
    libyuv::YUY2ToI420(source, w * 2, y, w, u, chromaStride, v, chromaStride, w, h);
    libyuv::I420ToRAW(y, w, u, chromaStride, v, chromaStride, destination, w * 3, w, h);
}

void ImageProcessor::mirror16(const Frame& source, Frame& destination) {
    const uint32_t width = source.getWidth();
    const uint32_t height = source.getHeight();
    const uint64_t imageBytes = uint64_t{width} * height * 2;
    // An empty image skips the checks and the mirroring, so null data is accepted and only the
    // description is copied.
    if (imageBytes > 0) {
        // The width bound keeps the row stride, width * 2, within int.
        if (source.getData() == nullptr || destination.getData() == nullptr || source.getDataSize() < imageBytes ||
            destination.getBufferSize() < imageBytes || width > INT_MAX / 2) {
            throw invalid_value_exception("16-bit image of " + std::to_string(width) + "x" + std::to_string(height) +
                                          " does not fit its frames: source data size " +
                                          std::to_string(source.getDataSize()) + ", destination buffer size " +
                                          std::to_string(destination.getBufferSize()));
        }
        // A 16-bit value is one two-byte unit of a UV plane.
        libyuv::MirrorUVPlane(source.getData(), static_cast<int>(width * 2), destination.getData(),
                              static_cast<int>(width * 2), static_cast<int>(width), static_cast<int>(height));
    }
    // Reached only after the checks pass, so a refused image leaves the destination's description
    // as it was.
    destination.copyInfo(source);
}

}  // namespace libkxsensor
