// Decodes MJPEG samples into I420 planes, one result line per sample on standard output.
#pragma once

#include <cstdint>
#include <memory>

namespace libyuv {
class MJpegDecoder;
}

namespace libkxsensor {

// Takes 4:2:0, 4:2:2 and 4:4:4 YCbCr and greyscale images. One decoder serves one thread at a
// time; it is kept from sample to sample.
class MjpegI420Decoder {
public:
    struct I420Planes {
        uint8_t* y;
        int yStride;
        uint8_t* u;
        int uStride;
        uint8_t* v;
        int vStride;
    };

    MjpegI420Decoder();
    ~MjpegI420Decoder();
    MjpegI420Decoder(const MjpegI420Decoder&) = delete;
    MjpegI420Decoder& operator=(const MjpegI420Decoder&) = delete;

    // Decodes an image of the source size into planes of the destination size (the planes hold
    // at least destinationHeight rows). 0 on success; -1 for a sample size of 0xFFFFFFFF; 1 when
    // the sample does not load, has another size or a layout not taken, or does not decode.
    int decode(const uint8_t* sample, uint32_t sampleSize, const I420Planes& planes, int sourceWidth, int sourceHeight,
               int destinationWidth, int destinationHeight);

private:
    std::unique_ptr<libyuv::MJpegDecoder> decoder_;
};

}  // namespace libkxsensor
