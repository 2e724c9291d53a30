#pragma once

// Pixel operations on whole images: conversions to packed RGB and the mirror.

#include <cstdint>
#include <memory>

#include "core/stream/Frame.hpp"

namespace libkxsensor {

// Pixel operations on whole images: colour images to packed RGB (three bytes per pixel in the
// order R, G, B, BT.601) and the horizontal mirror of 16-bit images. One processor serves one
// thread at a time: the YUYV path works in scratch planes the processor keeps.
class ImageProcessor {
public:
    // Largest image the YUYV path takes (3840 x 2160).
    static constexpr uint32_t kMaxYuyvPixels = 8294400;

    // Source: one I420 image (Y, then U and V of width / 2 per row). The destination receives
    // width x height x 3 bytes.
    void I420ToRGB(const uint8_t* source, uint32_t width, uint32_t height, uint8_t* destination);
    // Source: one YUYV image (two bytes per pixel). The destination receives width x height x 3
    // bytes. Images of more than kMaxYuyvPixels raise invalid_value_exception.
    void YUYVToRGB(const uint8_t* source, uint32_t width, uint32_t height, uint8_t* destination);

    // Writes the source's rows of width 16-bit values mirrored into the destination, then copies
    // the source's description into it. Raises invalid_value_exception when the source's data
    // or the destination's buffer is smaller than the image.
    static void mirror16(const Frame& source, Frame& destination);

private:
    // The YUYV image as I420, its planes one after the other; made by the first YUYV conversion.
    std::unique_ptr<uint8_t[]> scratch_;
};

}  // namespace libkxsensor
