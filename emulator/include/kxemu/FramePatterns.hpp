#pragma once

// The patterned frames emulated UVC streams send: a few distinct frames per media type,
// repeated in turn, so a receiver can check what it got against what was sent.

#include <cstdint>
#include <vector>

#include "kxemu/CameraDescription.hpp"

namespace kxemu {

// Streams cycle through this many distinct frames.
inline constexpr uint32_t kPatternCycle = 4;

// The depth pattern (millimetres, below 2^14) of pixel (x, y) in cycle frame `frame`.
uint16_t depthPatternValue(uint32_t x, uint32_t y, uint32_t frame);

// The bytes of cycle frame `frame` of a media type, as a function of the role sends them:
// YUY2/UYVY/NV12 colour, 16-bit depth or IR (Y16, Z16, the 16-bit Direct3D depth format), Y10 in
// 16-bit words, 8-bit luminance (Y8, GREY, RAW8, the 8-bit Direct3D format), JPEG for MJPG on
// colour and IR functions and run-length-coded depth for MJPG on depth functions; any other code
// gets width x height x 2 patterned bytes.
std::vector<uint8_t> renderFrame(const MediaType& type, UvcRole role, uint32_t frame);

}  // namespace kxemu
