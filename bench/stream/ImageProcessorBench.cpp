// The image processor's conversions and mirror beside the bare libyuv calls (and a plain loop
// for the mirror) on the same images.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <libyuv.h>

#include "core/stream/ImageProcessor.hpp"
#include "core/stream/VideoFrame.hpp"

namespace {

using libkxsensor::ImageProcessor;
using libkxsensor::IRFrame;

// Source and destination buffers for one image size. At 640x480, 3 halves give 460800 bytes
// (I420), 4 give 614400 (two bytes a pixel) and 6 give 921600 (three bytes a pixel).
struct Image {
    // Sizes in bytes per pixel, halved: I420 holds three halves a pixel.
    Image(benchmark::State& state, size_t sourceHalfBytesPerPixel, size_t destinationHalfBytesPerPixel)
        : width(static_cast<int>(state.range(0))),
          height(static_cast<int>(state.range(1))),
          source(static_cast<size_t>(width) * height * sourceHalfBytesPerPixel / 2),
          destination(static_cast<size_t>(width) * height * destinationHalfBytesPerPixel / 2) {
        for (size_t i = 0; i < source.size(); ++i) {
            // A fixed pattern, cut to a byte, so that both benchmarks of a pair read the same
            // input: byte 640 is 4480 + 1 = 4481, stored as 129.
            source[i] = static_cast<uint8_t>(i * 7 + i / 640);
        }
    }
    void count(benchmark::State& state) const {
        // Counts the bytes written, not those read, so conversions to RGB are rated by three bytes
        // a pixel whatever their source format.
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * destination.size()));
    }

    // Width and height must stay declared before the vectors, whose sizes are computed from them
    // during construction.
    int width;
    int height;
    std::vector<uint8_t> source;
    std::vector<uint8_t> destination;
};

void BM_I420ToRGB(benchmark::State& state) {
    Image image(state, 3, 6);
    ImageProcessor processor;
    for (auto _ : state) {
        processor.I420ToRGB(image.source.data(), image.width, image.height, image.destination.data());
        benchmark::ClobberMemory();
    }
    image.count(state);
}

void BM_I420ToRAW_bare(benchmark::State& state) {
    Image image(state, 3, 6);
    const int w = image.width;
    const int h = image.height;
    const uint8_t* y = image.source.data();
    for (auto _ : state) {
        // The three planes lie one after the other: Y takes w * h bytes, U and V a quarter of that
        // each. At 640x480 U starts at 307200 and V at 384000, and the image ends at 460800. The
        // chroma strides of w / 2 rely on an even width.
        libyuv::I420ToRAW(y, w, y + w * h, w / 2, y + w * h * 5 / 4, w / 2, image.destination.data(), w * 3, w, h);
        benchmark::ClobberMemory();
    }
    image.count(state);
}

void BM_YUYVToRGB(benchmark::State& state) {
    Image image(state, 4, 6);
    ImageProcessor processor;
    for (auto _ : state) {
        processor.YUYVToRGB(image.source.data(), image.width, image.height, image.destination.data());
        benchmark::ClobberMemory();
    }
    image.count(state);
}

void BM_YUY2ToI420ToRAW_bare(benchmark::State& state) {
    Image image(state, 4, 6);
    const int w = image.width;
    const int h = image.height;
    // The planes between the two steps are allocated once, outside the loop, so the timing covers
    // just the two libyuv calls.
    std::vector<uint8_t> y(static_cast<size_t>(w) * h);
    std::vector<uint8_t> u(static_cast<size_t>(w) * h / 4);
    std::vector<uint8_t> v(static_cast<size_t>(w) * h / 4);
    for (auto _ : state) {
        // YUY2 packs two bytes a pixel into one plane, hence the stride of w * 2; I420 keeps half
        // the chroma rows, which is why u and v need only w * h / 4 bytes.
        libyuv::YUY2ToI420(image.source.data(), w * 2, y.data(), w, u.data(), w / 2, v.data(), w / 2, w, h);
        libyuv::I420ToRAW(y.data(), w, u.data(), w / 2, v.data(), w / 2, image.destination.data(), w * 3, w, h);
        benchmark::ClobberMemory();
    }
    image.count(state);
}

void BM_Mirror16(benchmark::State& state) {
    Image image(state, 4, 4);
    IRFrame source;
    source.setData(image.source.data());
    source.setDataSize(static_cast<uint32_t>(image.source.size()));
    source.setWidth(image.width);
    source.setHeight(image.height);
    IRFrame destination;
    destination.setData(image.destination.data());
    // The destination is given its buffer and capacity only; its width and height are left unset,
    // unlike the source's.
    destination.setBufferSize(static_cast<uint32_t>(image.destination.size()));
    for (auto _ : state) {
        ImageProcessor::mirror16(source, destination);
        benchmark::ClobberMemory();
    }
    image.count(state);
}

void BM_Mirror16_loop(benchmark::State& state) {
    Image image(state, 4, 4);
    const auto* source = reinterpret_cast<const uint16_t*>(image.source.data());
    auto* destination = reinterpret_cast<uint16_t*>(image.destination.data());
    const int w = image.width;
    for (auto _ : state) {
        for (int row = 0; row < image.height; ++row) {
            const uint16_t* in = source + static_cast<size_t>(row) * w;
            uint16_t* out = destination + static_cast<size_t>(row) * w;
            for (int x = 0; x < w; ++x) {
                // Mirrors within the row: at width 640, out[0] takes in[639] and out[639] takes
                // in[0]. Source and destination must be separate, as in place the second half
                // would read pixels already overwritten.
                out[x] = in[w - 1 - x];
            }
        }
        benchmark::ClobberMemory();
    }
    image.count(state);
}

// Width and height are even in each pair, as the halved chroma planes need.
void imageSizes(benchmark::internal::Benchmark* b) { b->Args({640, 480})->Args({1280, 720})->Args({1920, 1080}); }

BENCHMARK(BM_I420ToRGB)->Apply(imageSizes);
BENCHMARK(BM_I420ToRAW_bare)->Apply(imageSizes);
BENCHMARK(BM_YUYVToRGB)->Apply(imageSizes);
BENCHMARK(BM_YUY2ToI420ToRAW_bare)->Apply(imageSizes);
BENCHMARK(BM_Mirror16)->Apply(imageSizes);
BENCHMARK(BM_Mirror16_loop)->Apply(imageSizes);

}  // namespace
