// The depth path at camera resolutions: each block and the whole chain, beside what the same
// bytes cost without the work (a memcpy of the decoded image, a plain pass over it, a plain
// table look-up loop).
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/processing/DepthProcessingChain.hpp"
#include "kxemu/DepthRleEncoder.hpp"
#include "kxtest/DepthSettings.hpp"

namespace libkxsensor {
namespace {

enum Blocks { kRle = 1, kSoft = 2, kDisparity = 4 };

// Disparity codes of a tilted plane with speckles, as the camera's depth processor delivers them.
std::vector<uint16_t> scene(uint32_t w, uint32_t h) {
    std::vector<uint16_t> codes(size_t{w} * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const bool speckle = (x * 7 + y * 13) % 97 == 0;
            codes[size_t{y} * w + x] = uint16_t(speckle ? 2000 : 600 + x / 8 + y / 16);
        }
    }
    return codes;
}

DepthProcessParam parameters(int blocks) {
    DepthProcessParam param = kxtest::disparitySettings();
    param.maxDiff = 4;
    param.maxSpeckleSize = 480;
    param.rleDecode = blocks & kRle;
    param.softFilterEnabled = blocks & kSoft;
    param.disparityToDepth = blocks & kDisparity;
    return param;
}

class Frames {
public:
    Frames(uint32_t w, uint32_t h) : pool_(BufferManager::create()) {
        pool_->setFrameBufferSize(w * h * 2);
        in_ = take(w, h);
        out_ = take(w, h);
    }
    ~Frames() {
        in_->release();
        out_->release();
    }
    DepthFrame* in() { return in_; }
    DepthFrame* out() { return out_; }

private:
    DepthFrame* take(uint32_t w, uint32_t h) {
        DepthFrame* frame = pool_->acquireFrame<DepthFrame>();
        frame->addRef();
        frame->setWidth(w);
        frame->setHeight(h);
        return frame;
    }
    std::shared_ptr<BufferManager> pool_;
    DepthFrame* in_;
    DepthFrame* out_;
};

void runChain(benchmark::State& state, int blocks) {
    const uint32_t w = uint32_t(state.range(0)), h = uint32_t(state.range(1));
    const std::vector<uint16_t> codes = scene(w, h);
    const std::vector<uint8_t> coded = kxemu::encodeRleDepth(codes.data(), w, h);
    DepthProcessParam param = parameters(blocks);
    const std::shared_ptr<ProcessingManager> chain = makeDepthProcessingChain(param);
    const uint32_t format = (blocks & kRle) ? KX_FORMAT_RLE : KX_FORMAT_Y16;
    chain->initAll(format);
    Frames frames(w, h);
    for (auto _ : state) {
        state.PauseTiming();  // every frame arrives fresh from the camera
        if (blocks & kRle) {
            std::memcpy(frames.in()->getData(), coded.data(), coded.size());
            frames.in()->setDataSize(uint32_t(coded.size()));
        } else {
            std::memcpy(frames.in()->getData(), codes.data(), codes.size() * 2);
            frames.in()->setDataSize(uint32_t(codes.size() * 2));
        }
        frames.in()->setFormat(format);
        frames.out()->copyInfo(*frames.in());
        state.ResumeTiming();
        chain->process(frames.in(), frames.out());
        benchmark::DoNotOptimize(frames.out()->getData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 2);
}

void BM_RleDecode(benchmark::State& state) { runChain(state, kRle); }
void BM_SpeckleFilter(benchmark::State& state) { runChain(state, kSoft); }
void BM_DisparityToDepth(benchmark::State& state) { runChain(state, kDisparity); }
void BM_WholeChain(benchmark::State& state) { runChain(state, kRle | kSoft | kDisparity); }

// References over the same bytes.
void BM_MemcpyOfDecodedSize(benchmark::State& state) {
    const size_t bytes = size_t(state.range(0)) * size_t(state.range(1)) * 2;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_PlainPass(benchmark::State& state) {
    std::vector<uint16_t> codes = scene(uint32_t(state.range(0)), uint32_t(state.range(1)));
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint16_t v : codes)
            sum += v != 0;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(codes.size() * 2));
}

void BM_PlainTableLookup(benchmark::State& state) {
    std::vector<uint16_t> codes = scene(uint32_t(state.range(0)), uint32_t(state.range(1)));
    std::vector<uint16_t> depth(codes.size()), table(4096, 7);
    for (auto _ : state) {
        for (size_t i = 0; i < codes.size(); ++i)
            depth[i] = table[codes[i] & 0x0FFF];
        benchmark::DoNotOptimize(depth.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(codes.size() * 2));
}

#define KX_RESOLUTIONS ->Args({640, 480})->Args({1280, 800})->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_RleDecode) KX_RESOLUTIONS;
BENCHMARK(BM_MemcpyOfDecodedSize) KX_RESOLUTIONS;
BENCHMARK(BM_SpeckleFilter) KX_RESOLUTIONS;
BENCHMARK(BM_PlainPass) KX_RESOLUTIONS;
BENCHMARK(BM_DisparityToDepth) KX_RESOLUTIONS;
BENCHMARK(BM_PlainTableLookup) KX_RESOLUTIONS;
BENCHMARK(BM_WholeChain) KX_RESOLUTIONS;

}  // namespace
}  // namespace libkxsensor
