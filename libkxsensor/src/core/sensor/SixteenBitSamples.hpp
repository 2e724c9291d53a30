#pragma once

// Buffer sizes, size checks and drop messages that the depth and IR sensors share.

#include <cstdint>

#include <kavrix/KXTypes.h>

#include "platform/pal/UvcDevice.hpp"

namespace libkxsensor {

// What the depth and IR sensors share about their samples: 16-bit images of width x height
// pixels, or run-length-coded depth that is at most that long.

inline uint64_t sixteenBitImageBytes(const pal::StreamProfile& profile) {
    return uint64_t{profile.width} * profile.height * 2;
}

// The formats of plain images, one 16-bit value per pixel.
inline bool isPlainSixteenBitFormat(uint32_t format) { return format == KX_FORMAT_YUYV || format == KX_FORMAT_Y16; }

// Plain images fill the buffer exactly; coded ones must fit in it.
inline bool fitsSixteenBitBuffer(uint64_t sampleSize, uint64_t bufferSize, uint32_t format) {
    if (isPlainSixteenBitFormat(format)) {
        return sampleSize == bufferSize;
    }
    return sampleSize <= bufferSize;
}

// How the depth and IR sensors state the size they expected when they drop a sample.
inline constexpr const char* kSixteenBitDropCondition = " while expect frameSize <= ";

}  // namespace libkxsensor
