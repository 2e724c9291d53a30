// The MJPEG-to-I420 conversion on libyuv's decoder, with a row callback per layout.

#include "pipeline/Filter/MjpegToI420.hpp"

#include <algorithm>
#include <cstdio>

#include <libyuv.h>
#include <libyuv/mjpeg_decoder.h>

namespace libkxsensor {

namespace {

// Where the next decoded rows go.
struct Destination {
    I420Planes planes;
    int width;
    int rowsLeft;
};

// Rows of this batch that still fit the destination.
int rowsToWrite(const Destination& destination, int rows) { return std::min(rows, destination.rowsLeft); }

void advance(Destination& destination, int rows) {
    I420Planes& planes = destination.planes;
    planes.y += rows * planes.yStride;
    planes.u += (rows + 1) / 2 * planes.uStride;
    planes.v += (rows + 1) / 2 * planes.vStride;
    destination.rowsLeft -= rows;
}

// The decoder's row callbacks, one per layout taken.
template <auto convert>
void toI420(void* opaque, const uint8_t* const* data, const int* strides, int rows) {
    auto& destination = *static_cast<Destination*>(opaque);
    rows = rowsToWrite(destination, rows);
    if (rows <= 0) {
        return;
    }
    const I420Planes& p = destination.planes;
    convert(data[0], strides[0], data[1], strides[1], data[2], strides[2], p.y, p.yStride, p.u, p.uStride, p.v,
            p.vStride, destination.width, rows);
    advance(destination, rows);
}

// A grey image's rows as I420, in the shape of the colour conversions: its chroma is made.
int greyRowsToI420(const uint8_t* y, int yStride, const uint8_t*, int, const uint8_t*, int, uint8_t* dstY,
                   int dstYStride, uint8_t* dstU, int dstUStride, uint8_t* dstV, int dstVStride, int width,
                   int height) {
    return libyuv::I400ToI420(y, yStride, dstY, dstYStride, dstU, dstUStride, dstV, dstVStride, width, height);
}

struct Layout {
    libyuv::MJpegDecoder::CallbackFunction callback;
    const char* name;  // the result line's opening
};

bool sampledAs(libyuv::MJpegDecoder& decoder, int component, int horizontal, int vertical) {
    return decoder.GetHorizSampFactor(component) == horizontal && decoder.GetVertSampFactor(component) == vertical;
}

// The layout of the loaded image, or none when it is not taken.
const Layout* layoutOf(libyuv::MJpegDecoder& decoder) {
    static constexpr Layout kI420{&toI420<libyuv::I420Copy>, "JpegCopyI420 ret="};
    static constexpr Layout kI422{&toI420<libyuv::I422ToI420>, "JpegI422ToI420 ret="};
    static constexpr Layout kI444{&toI420<libyuv::I444ToI420>, "JpegI444ToI420 ret="};
    static constexpr Layout kI400{&toI420<greyRowsToI420>, "&JpegI400ToI420 ret="};
    const int colorSpace = decoder.GetColorSpace();
    const int components = decoder.GetNumComponents();
    if (colorSpace == libyuv::MJpegDecoder::kColorSpaceYCbCr && components == 3 && sampledAs(decoder, 1, 1, 1) &&
        sampledAs(decoder, 2, 1, 1)) {
        if (sampledAs(decoder, 0, 2, 2)) {
            return &kI420;
        }
        if (sampledAs(decoder, 0, 2, 1)) {
            return &kI422;
        }
        if (sampledAs(decoder, 0, 1, 1)) {
            return &kI444;
        }
    }
    if (colorSpace == libyuv::MJpegDecoder::kColorSpaceGrayscale && components == 1 && sampledAs(decoder, 0, 1, 1)) {
        return &kI400;
    }
    return nullptr;
}

}  // namespace

// A decoder of its own for each sample, as libyuv's conversions make: a kept decoder re-sizes
// its row buffers for a sample of another layout with a delete that does not match their new[].
int mjpegToI420(const uint8_t* sample, uint32_t sampleSize, const I420Planes& planes, int sourceWidth, int sourceHeight,
                int destinationWidth, int destinationHeight) {
    if (sampleSize == 0xFFFFFFFFu) {
        return -1;
    }
    libyuv::MJpegDecoder decoder;
    const int loaded = decoder.LoadFrame(sample, sampleSize);
    if (!loaded) {
        return 1;
    }
    if (decoder.GetWidth() != sourceWidth || decoder.GetHeight() != sourceHeight) {
        std::printf("MJPEG frame has unexpected dimensions\n");
        decoder.UnloadFrame();
        return 1;
    }
    const Layout* layout = layoutOf(decoder);
    if (layout == nullptr) {
        std::printf("convert MJPEG frame because format is not supported%d\n", loaded);
        decoder.UnloadFrame();
        return 1;
    }
    Destination destination{planes, destinationWidth, destinationHeight};
    const int decoded = decoder.DecodeToCallback(layout->callback, &destination, destinationWidth, destinationHeight);
    std::printf("%s%d\n", layout->name, decoded);
    decoder.UnloadFrame();
    return decoded ? 0 : 1;
}

}  // namespace libkxsensor
