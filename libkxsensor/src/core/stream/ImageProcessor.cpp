#include "core/stream/ImageProcessor.hpp"

#include <climits>
#include <string>

#include <libyuv.h>

#include "common/Types.hpp"

namespace libkxsensor {

namespace {
constexpr uint32_t kChromaPlaneBytes = ImageProcessor::kMaxYuyvPixels / 2;
}  // namespace

void ImageProcessor::I420ToRGB(const uint8_t* source, uint32_t width, uint32_t height, uint8_t* destination) {
    const uint64_t lumaBytes = uint64_t{width} * height;
    const int chromaStride = static_cast<int>(width / 2);
    libyuv::I420ToRAW(source, static_cast<int>(width), source + lumaBytes, chromaStride,
                      source + lumaBytes + lumaBytes / 4, chromaStride, destination, static_cast<int>(width * 3),
                      static_cast<int>(width), static_cast<int>(height));
}

void ImageProcessor::YUYVToRGB(const uint8_t* source, uint32_t width, uint32_t height, uint8_t* destination) {
    if (uint64_t{width} * height > kMaxYuyvPixels) {
        throw invalid_value_exception("YUYV image of " + std::to_string(width) + "x" + std::to_string(height) +
                                      " does not fit the conversion planes of " + std::to_string(kMaxYuyvPixels) +
                                      " pixels");
    }
    if (!scratch_.y) {
        scratch_.y = std::make_unique_for_overwrite<uint8_t[]>(kMaxYuyvPixels);
        scratch_.u = std::make_unique_for_overwrite<uint8_t[]>(kChromaPlaneBytes);
        scratch_.v = std::make_unique_for_overwrite<uint8_t[]>(kChromaPlaneBytes);
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    const int chromaStride = (w + 1) / 2;
    libyuv::YUY2ToI420(source, w * 2, scratch_.y.get(), w, scratch_.u.get(), chromaStride, scratch_.v.get(),
                       chromaStride, w, h);
    libyuv::I420ToRAW(scratch_.y.get(), w, scratch_.u.get(), chromaStride, scratch_.v.get(), chromaStride, destination,
                      w * 3, w, h);
}

void ImageProcessor::mirror16(const Frame& source, Frame& destination) {
    const uint32_t width = source.getWidth();
    const uint32_t height = source.getHeight();
    const uint64_t imageBytes = uint64_t{width} * height * 2;
    if (imageBytes > 0) {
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
    destination.copyInfo(source);
}

}  // namespace libkxsensor
