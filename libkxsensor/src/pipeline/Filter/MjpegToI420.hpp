// The MJPEG-to-I420 conversion, which writes one result line per sample to standard output.
#pragma once

#include <cstdint>

namespace libkxsensor {

struct I420Planes {
    uint8_t* y;
    int yStride;
    uint8_t* u;
    int uStride;
    uint8_t* v;
    int vStride;
};

// Decodes an MJPEG sample of the source size into I420 planes of the destination size (the
// planes hold at least destinationHeight rows). Takes 4:2:0, 4:2:2 and 4:4:4 YCbCr and
// greyscale images. 0 on success; -1 for a sample size of 0xFFFFFFFF; 1 when the sample does
// not load, has another size or a layout not taken, or does not decode.
int mjpegToI420(const uint8_t* sample, uint32_t sampleSize, const I420Planes& planes, int sourceWidth, int sourceHeight,
                int destinationWidth, int destinationHeight);

}  // namespace libkxsensor
