#pragma once

#include <cstdint>
#include <string>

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

// " The <name> frame is dropped because frameSize=<size> while expect frameSize <= <buffer>"
inline std::string sixteenBitDropMessage(const char* name, uint64_t sampleSize, uint64_t bufferSize) {
    return std::string(" The ") + name + " frame is dropped because frameSize=" + std::to_string(sampleSize) +
           " while expect frameSize <= " + std::to_string(bufferSize);
}

}  // namespace libkxsensor
