// The patterned frames of emulated streams: depth, IR ramps, packed and planar YUV, JPEG.
#include "kxemu/FramePatterns.hpp"

#include <stdexcept>

#include <turbojpeg.h>

#include "kxemu/DepthRleEncoder.hpp"

namespace kxemu {

namespace {

// Direct3D format numbers as subtype codes: the number in the most significant byte.
constexpr uint32_t kD3dLuminance8 = 50u << 24;
constexpr uint32_t kD3dDepth16 = 80u << 24;

uint8_t luma(uint32_t x, uint32_t y, uint32_t frame) { return static_cast<uint8_t>(x + y + frame * 16); }
uint8_t blueDifference(uint32_t x, uint32_t width) { return static_cast<uint8_t>(x * 255 / (width ? width : 1)); }
uint8_t redDifference(uint32_t y, uint32_t height) {
    return static_cast<uint8_t>(255 - y * 255 / (height ? height : 1));
}

// One value a pixel, row after row.
template <typename Pixel, typename ValueAt>
std::vector<Pixel> image(const MediaType& type, ValueAt valueAt) {
    std::vector<Pixel> pixels;
    pixels.reserve(size_t{type.width} * type.height);
    for (uint32_t y = 0; y < type.height; ++y) {
        for (uint32_t x = 0; x < type.width; ++x) {
            pixels.push_back(valueAt(x, y));
        }
    }
    return pixels;
}

std::vector<uint16_t> depthImage(const MediaType& type, uint32_t frame) {
    return image<uint16_t>(type, [frame](uint32_t x, uint32_t y) { return depthPatternValue(x, y, frame); });
}

// A 16-bit ramp cut to the bits of `mask` (the IR and plain word pattern).
std::vector<uint16_t> rampImage(const MediaType& type, uint32_t frame, uint16_t mask) {
    return image<uint16_t>(
        type, [frame, mask](uint32_t x, uint32_t y) { return static_cast<uint16_t>((x * 4 + y + frame * 64) & mask); });
}

std::vector<uint8_t> littleEndianWords(const std::vector<uint16_t>& pixels) {
    std::vector<uint8_t> bytes(pixels.size() * 2);
    for (size_t i = 0; i < pixels.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(pixels[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    }
    return bytes;
}

std::vector<uint8_t> luminance(const MediaType& type, uint32_t frame) {
    return image<uint8_t>(type, [frame](uint32_t x, uint32_t y) { return luma(x, y, frame); });
}

// Packed 4:2:2, two pixels per four bytes; `lumaFirst` gives YUY2, otherwise UYVY.
std::vector<uint8_t> packed422(const MediaType& type, uint32_t frame, bool lumaFirst) {
    std::vector<uint8_t> bytes(size_t{type.width} * type.height * 2);
    for (uint32_t y = 0; y < type.height; ++y) {
        for (uint32_t x = 0; x + 1 < type.width; x += 2) {
            uint8_t* out = &bytes[(size_t{y} * type.width + x) * 2];
            const uint8_t y0 = luma(x, y, frame);
            const uint8_t y1 = luma(x + 1, y, frame);
            const uint8_t u = blueDifference(x, type.width);
            const uint8_t v = redDifference(y, type.height);
            if (lumaFirst) {
                out[0] = y0, out[1] = u, out[2] = y1, out[3] = v;
            } else {
                out[0] = u, out[1] = y0, out[2] = v, out[3] = y1;
            }
        }
    }
    return bytes;
}

std::vector<uint8_t> nv12(const MediaType& type, uint32_t frame) {
    std::vector<uint8_t> bytes = luminance(type, frame);
    for (uint32_t y = 0; y < type.height / 2; ++y) {
        for (uint32_t x = 0; x < type.width / 2; ++x) {
            bytes.push_back(blueDifference(x * 2, type.width));
            bytes.push_back(redDifference(y * 2, type.height));
        }
    }
    return bytes;
}

std::vector<uint8_t> jpeg(const MediaType& type, uint32_t frame) {
    std::vector<uint8_t> rgb(size_t{type.width} * type.height * 3);
    for (uint32_t y = 0; y < type.height; ++y) {
        for (uint32_t x = 0; x < type.width; ++x) {
            uint8_t* pixel = &rgb[(size_t{y} * type.width + x) * 3];
            pixel[0] = redDifference(y, type.height);
            pixel[1] = luma(x, y, frame);
            pixel[2] = blueDifference(x, type.width);
        }
    }
    tjhandle encoder = tjInitCompress();
    if (encoder == nullptr) {
        throw std::runtime_error("JPEG encoder unavailable");
    }
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int failed = tjCompress2(encoder, rgb.data(), static_cast<int>(type.width), 0, static_cast<int>(type.height),
                                   TJPF_RGB, &out, &size, TJSAMP_422, 85, TJFLAG_FASTDCT);
    std::vector<uint8_t> bytes;
    if (failed == 0) {
        bytes.assign(out, out + size);
    }
    tjFree(out);
    tjDestroy(encoder);
    if (failed != 0) {
        throw std::runtime_error("JPEG encoding failed");
    }
    return bytes;
}

}  // namespace

uint16_t depthPatternValue(uint32_t x, uint32_t y, uint32_t frame) {
    return static_cast<uint16_t>(400 + (x + 2 * y + frame * 8) % 3600);
}

std::vector<uint8_t> renderFrame(const MediaType& type, UvcRole role, uint32_t frame) {
    frame %= kPatternCycle;
    const uint32_t code = type.fourcc;
    if (code == fourccCode("YUY2") || code == fourccCode("YUYV")) {
        return packed422(type, frame, true);
    }
    if (code == fourccCode("UYVY")) {
        return packed422(type, frame, false);
    }
    if (code == fourccCode("NV12")) {
        return nv12(type, frame);
    }
    if (code == fourccCode("Y16") || code == fourccCode("Z16") || code == kD3dDepth16) {
        return littleEndianWords(role == UvcRole::Depth ? depthImage(type, frame) : rampImage(type, frame, 0xFFFF));
    }
    if (code == fourccCode("Y10")) {
        return littleEndianWords(rampImage(type, frame, 0x03FF));
    }
    if (code == fourccCode("Y8") || code == fourccCode("GREY") || code == fourccCode("RAW8") ||
        code == kD3dLuminance8) {
        return luminance(type, frame);
    }
    if (code == fourccCode("MJPG")) {
        if (role == UvcRole::Depth) {
            const std::vector<uint16_t> pixels = depthImage(type, frame);
            return encodeRleDepth(pixels.data(), type.width, type.height);
        }
        return jpeg(type, frame);
    }
    return littleEndianWords(rampImage(type, frame, 0xFFFF));
}

}  // namespace kxemu
