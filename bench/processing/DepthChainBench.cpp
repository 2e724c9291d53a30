// The depth path at camera resolutions: each block and the whole chain, beside the former
// byte-wise decoder and breadth-first speckle filter (the references), and beside what the same
// bytes cost without the work (a memcpy of the decoded image, a plain pass over it, a plain
// table look-up loop).
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/processing/DepthProcessingChain.hpp"
#include "core/stream/processing/DisparityTable.hpp"
#include "kxemu/DepthRleEncoder.hpp"
#include "kxref/ReferenceRleDecoding.hpp"
#include "kxref/ReferenceSpeckleFilter.hpp"
#include "kxref/SpeckledScene.hpp"
#include "kxtest/DepthSettings.hpp"

namespace libkxsensor {
namespace {

// Bits of a mask: kRle | kSoft | kDisparity is 7, the whole chain. runChain and ReferenceChain
// read the same mask, which keeps a benchmark and its reference on the same set of blocks.
enum Blocks { kRle = 1, kSoft = 2, kDisparity = 4 };

// Shared by both sides, so the chain and the reference filter work with the same maxDiff and
// maxSpeckleSize. A changed threshold has to go in here, or the two would no longer do comparable
// work.
DepthProcessParam parameters(int blocks) {
    DepthProcessParam param = kxtest::disparitySettings();
    param.maxDiff = 4;
    param.maxSpeckleSize = 480;
    param.rleDecode = blocks & kRle;
    param.softFilterEnabled = blocks & kSoft;
    param.disparityToDepth = blocks & kDisparity;
    return param;
}

// Holds one reference to each of two pooled frames for a whole run, so acquiring and releasing
// them stays out of the timed loop. The destructor's body gives them back while pool_ is still
// alive, since members are destroyed after it.
class Frames {
public:
    Frames(uint32_t w, uint32_t h) : pool_(BufferManager::create()) {
        // Has to come before the first take(). Two bytes a pixel make 614400 bytes at 640x480;
        // runChain copies the coded image into the same buffer, so that has to fit as well.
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
        // The reference that the destructor's release() gives back.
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
    const std::vector<uint16_t> codes = kxref::speckledScene(w, h);
    const std::vector<uint8_t> coded = kxemu::encodeRleDepth(codes.data(), w, h);
    DepthProcessParam param = parameters(blocks);
    const std::shared_ptr<ProcessingManager> chain = makeDepthProcessingChain(param);
    // Without the decode block the input is the plain 16-bit image, so the format given to initAll
    // and set on the input frame follows the mask.
    const uint32_t format = (blocks & kRle) ? KX_FORMAT_RLE : KX_FORMAT_Y16;
    chain->initAll(format);
    Frames frames(w, h);
    for (auto _ : state) {
        state.PauseTiming();  // every frame arrives fresh from the camera
        if (blocks & kRle) {
            std::memcpy(frames.in()->getData(), coded.data(), coded.size());
            // The coded length depends on the scene, so it can't be derived from width and height
            // and has to travel with the frame.
            frames.in()->setDataSize(uint32_t(coded.size()));
        } else {
            std::memcpy(frames.in()->getData(), codes.data(), codes.size() * 2);
            frames.in()->setDataSize(uint32_t(codes.size() * 2));
        }
        frames.in()->setFormat(format);
        // Follows the size and format set on the input, so that what it copies belongs to this
        // iteration's frame.
        frames.out()->copyInfo(*frames.in());
        state.ResumeTiming();
        chain->process(frames.in(), frames.out());
        benchmark::DoNotOptimize(frames.out()->getData());
    }
    // Counts decoded bytes even when the input is coded: 2048000 an iteration at 1280x800. That
    // puts the rates on the same scale as the memcpy and the plain loops.
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 2);
}

void BM_RleDecode(benchmark::State& state) { runChain(state, kRle); }
void BM_SpeckleFilter(benchmark::State& state) { runChain(state, kSoft); }
void BM_DisparityToDepth(benchmark::State& state) { runChain(state, kDisparity); }
void BM_WholeChain(benchmark::State& state) { runChain(state, kRle | kSoft | kDisparity); }

// The references: the blocks' work as the former kernels did it, over two buffers the way the
// chain passes frames (decode: swap into b, runs into a, unpack into b; speckle filter in a,
// copied into b; table from a into b).
class ReferenceChain {
public:
    ReferenceChain(uint32_t w, uint32_t h, int blocks)
        : w_(w),
          h_(h),
          blocks_(blocks),
          param_(parameters(blocks)),
          a_(size_t{w} * h * 2),
          b_(a_.size()),
          scratch_(size_t{w} * h * 9) {
        // Built once, whatever the mask, so building it is not part of the timed work.
        buildDisparityTable(param_, table_);
    }
    uint8_t* input() { return a_.data(); }
    const uint8_t* output() const { return b_.data(); }

    // Expects the input's first bytes in a_ and leaves the result in b_. After each block the two
    // local pointers are swapped, so from is the newest image and to the buffer free for the next
    // one. With all three blocks the image ends in b_, then a_, then b_.
    void process(size_t bytes) {
        uint8_t* from = a_.data();
        uint8_t* to = b_.data();
        if (blocks_ & kRle) {
            kxref::referenceSwapBytePairs(from, bytes, to);
            // Size of the packed rows, 1.75 bytes a pixel: at width 640 it is 640 + 320 + 160 =
            // 1120 bytes a row, 537600 for 480 rows.
            const size_t rows = (size_t{w_} + w_ / 2 + w_ / 4) * h_;
            const size_t decoded = kxref::referenceDecodeRuns(to, bytes, from, a_.size());
            // The runs are written over the coded input, so after a short decode the tail would
            // still hold old bytes, and the unpacking below would turn them into pixels. Zeroes
            // take their place.
            if (decoded < rows) {
                std::memset(from + decoded, 0, rows - decoded);
            }
            kxref::referenceUnpackRows(from, w_, h_, reinterpret_cast<uint16_t*>(to));
            std::swap(from, to);
        }
        if (blocks_ & kSoft) {
            kxref::referenceSoftfilter(scratch_.data(), reinterpret_cast<uint16_t*>(from), int32_t(w_), int32_t(h_),
                                       param_.maxDiff, param_.maxSpeckleSize, 0);
            // The filter works in place; the copy moves its result to the other buffer, so this
            // block too ends in to.
            std::memcpy(to, from, a_.size());
            std::swap(from, to);
        }
        if (blocks_ & kDisparity) {
            const uint16_t* codes = reinterpret_cast<const uint16_t*>(from);
            uint16_t* depth = reinterpret_cast<uint16_t*>(to);
            for (size_t i = 0; i < a_.size() / 2; ++i) {
                // The mask keeps the index within 0 to 4095 whatever the upper four bits hold:
                // 0x1234 looks up entry 0x234.
                depth[i] = table_[codes[i] & 0x0FFF];
            }
            std::swap(from, to);
        }
        // An odd number of blocks ends in b_ and needs no copy, which holds for the masks 1, 2 and
        // 7 used below. Two blocks, or none, end in a_, and output() would miss the result without
        // this.
        if (from != b_.data()) {
            std::memcpy(b_.data(), from, a_.size());
        }
    }

private:
    uint32_t w_, h_;
    int blocks_;
    DepthProcessParam param_;
    DisparityTable table_{};
    // b_ is sized from a_.size() in the constructor, so a_ has to stay declared before it.
    std::vector<uint8_t> a_, b_, scratch_;
};

void runReference(benchmark::State& state, int blocks) {
    const uint32_t w = uint32_t(state.range(0)), h = uint32_t(state.range(1));
    const std::vector<uint16_t> codes = kxref::speckledScene(w, h);
    const std::vector<uint8_t> coded = kxemu::encodeRleDepth(codes.data(), w, h);
    ReferenceChain chain(w, h, blocks);
    const uint8_t* source = (blocks & kRle) ? coded.data() : reinterpret_cast<const uint8_t*>(codes.data());
    const size_t bytes = (blocks & kRle) ? coded.size() : codes.size() * 2;
    for (auto _ : state) {
        state.PauseTiming();  // every frame arrives fresh from the camera
        // process() decodes into this buffer or filters it in place, so without a new copy the
        // next iteration would start from its own leftovers.
        std::memcpy(chain.input(), source, bytes);
        state.ResumeTiming();
        chain.process(bytes);
        benchmark::DoNotOptimize(chain.output());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 2);
}

void BM_ReferenceRleDecode(benchmark::State& state) { runReference(state, kRle); }
void BM_ReferenceSpeckleFilter(benchmark::State& state) { runReference(state, kSoft); }
void BM_ReferenceWholeChain(benchmark::State& state) { runReference(state, kRle | kSoft | kDisparity); }

// What the same bytes cost without the work.
void BM_MemcpyOfDecodedSize(benchmark::State& state) {
    const size_t bytes = size_t(state.range(0)) * size_t(state.range(1)) * 2;
    // Both vectors are filled on construction, so their memory has been written to before the
    // timing starts.
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_PlainPass(benchmark::State& state) {
    std::vector<uint16_t> codes = kxref::speckledScene(uint32_t(state.range(0)), uint32_t(state.range(1)));
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint16_t v : codes)
            sum += v != 0;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(codes.size() * 2));
}

void BM_PlainTableLookup(benchmark::State& state) {
    std::vector<uint16_t> codes = kxref::speckledScene(uint32_t(state.range(0)), uint32_t(state.range(1)));
    // 4096 entries cover every index the 0x0FFF mask lets through.
    std::vector<uint16_t> depth(codes.size()), table(4096, 7);
    for (auto _ : state) {
        for (size_t i = 0; i < codes.size(); ++i)
            depth[i] = table[codes[i] & 0x0FFF];
        benchmark::DoNotOptimize(depth.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(codes.size() * 2));
}

// With repetitions, their best as well: on a shared machine the others are slowed by neighbours.
double best(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

// Each pair arrives as state.range(0), the width, and state.range(1), the height.
#define KX_RESOLUTIONS \
    ->Args({640, 480})->Args({1280, 800})->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", best)
BENCHMARK(BM_RleDecode) KX_RESOLUTIONS;
BENCHMARK(BM_ReferenceRleDecode) KX_RESOLUTIONS;
BENCHMARK(BM_MemcpyOfDecodedSize) KX_RESOLUTIONS;
BENCHMARK(BM_SpeckleFilter) KX_RESOLUTIONS;
BENCHMARK(BM_ReferenceSpeckleFilter) KX_RESOLUTIONS;
BENCHMARK(BM_PlainPass) KX_RESOLUTIONS;
BENCHMARK(BM_DisparityToDepth) KX_RESOLUTIONS;
BENCHMARK(BM_PlainTableLookup) KX_RESOLUTIONS;
BENCHMARK(BM_WholeChain) KX_RESOLUTIONS;
BENCHMARK(BM_ReferenceWholeChain) KX_RESOLUTIONS;

}  // namespace
}  // namespace libkxsensor
