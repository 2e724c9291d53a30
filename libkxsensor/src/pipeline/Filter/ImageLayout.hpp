// Sizes and plane positions of the pixel layouts the filters read and write.
#pragma once

#include <cstdint>

namespace libkxsensor::image {

// Largest width or height a filter takes: strides stay well inside libyuv's int arguments.
constexpr uint32_t kMaxDimension = 1u << 16;

inline bool validDimensions(uint32_t width, uint32_t height) {
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension;
}

// 4:2:0 images (I420, NV21): a full luma plane, then chroma of half the width and height,
// odd sizes rounded up. I420 holds U then V planes of chromaWidth per row; NV21 one plane of
// interleaved V and U, 2 x chromaWidth per row.
struct Yuv420Layout {
    uint32_t width;
    uint32_t height;
    uint32_t chromaWidth;
    uint32_t chromaHeight;

    explicit Yuv420Layout(uint32_t w, uint32_t h)
        : width(w), height(h), chromaWidth(w / 2 + w % 2), chromaHeight(h / 2 + h % 2) {}

    uint64_t lumaBytes() const { return uint64_t{width} * height; }
    uint64_t chromaPlaneBytes() const { return uint64_t{chromaWidth} * chromaHeight; }
    uint64_t uOffset() const { return lumaBytes(); }
    uint64_t vOffset() const { return lumaBytes() + chromaPlaneBytes(); }
    uint64_t totalBytes() const { return lumaBytes() + 2 * chromaPlaneBytes(); }
};

// YUYV: two pixels in four bytes, an odd width padded to the next pair.
inline uint32_t yuyvStride(uint32_t width) { return (width / 2 + width % 2) * 4; }
inline uint64_t yuyvBytes(uint32_t width, uint32_t height) { return uint64_t{yuyvStride(width)} * height; }

// Packed three-byte pixels (RGB888, BGR).
inline uint64_t rgbBytes(uint32_t width, uint32_t height) { return uint64_t{width} * height * 3; }

// One 16-bit value per pixel.
inline uint64_t sixteenBitBytes(uint32_t width, uint32_t height) { return uint64_t{width} * height * 2; }

}  // namespace libkxsensor::image
