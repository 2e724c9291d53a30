#pragma once

// Our speckle filter over 16-bit depth, in place of the camera maker's outside one.

#include <cstdint>

namespace libkxsensor {

// Speckle filter over 16-bit depth, in place. A speckle is a 4-connected region of non-zero
// pixels in which neighbours differ by at most `maxDiff`; regions of at most `maxSpeckleSize`
// pixels become 0. `scratch` must hold width * height * 9 bytes; nothing else is allocated.
// `reserved` is not used. Returns the number of pixels cleared (0 when the arguments do not
// describe an image).
int32_t softfilter(uint8_t* scratch, uint16_t* depth, int32_t width, int32_t height, int32_t maxDiff,
                   int32_t maxSpeckleSize, int32_t reserved);

}  // namespace libkxsensor
