// The format-conversion filter's eight conversions beside the bare libyuv calls on the same
// images, and point clouds beside the memory-bandwidth bound of the bytes they read and write
// (memcpy of as many bytes). Counts heap allocations per frame.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <turbojpeg.h>
#include <unistd.h>

#include "AllocationCounter.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/FrameReference.hpp"
#include "core/stream/FrameSet.hpp"
#include "core/stream/VideoFrame.hpp"
#include "pipeline/Filter/FormatConvertFilter.hpp"
#include "pipeline/Filter/PointCloudFilter.hpp"

namespace {

using namespace libkxsensor;
using Bytes = std::vector<uint8_t>;

// The MJPEG conversions print a line per frame: it goes to /dev/null while the loop runs.
class QuietStdout {
public:
    // Descriptor 1 is redirected, not the stdout stream object, so direct writes to the descriptor
    // are silenced too. The flush comes first because text still buffered would otherwise follow
    // the new target into /dev/null.
    QuietStdout() : saved_(dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        if (std::FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), STDOUT_FILENO);
            // dup2 has made descriptor 1 a second handle on /dev/null, so closing the stream
            // leaves the redirection in place. If fopen fails, output stays where it was.
            std::fclose(null);
        }
    }
    ~QuietStdout() {
        // Lines buffered during the loop must drain into /dev/null before the old target returns,
        // or they would appear on the terminal after all.
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    // A copy would close saved_ a second time and restore stdout too early.
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_;
};

struct Image {
    // Argument 0 is the conversion type, so width and height are arguments 1 and 2, in the order
    // that conversions() registers them.
    explicit Image(const benchmark::State& state)
        : width(static_cast<int>(state.range(1))), height(static_cast<int>(state.range(2))) {}
    // Widening width first makes the whole product size_t.
    size_t pixels() const { return size_t(width) * height; }
    int width;
    int height;
};

// Deterministic filler, so runs see the same bytes. The sum wraps modulo 256 and the i / 640 term
// shifts the pattern every 640 bytes: byte 1 is 7, byte 37 is 259 - 256 = 3, byte 640 is 4481 mod
// 256 = 129.
Bytes patterned(size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 640);
    }
    return bytes;
}

Bytes jpegOf(const Image& image) {
    const Bytes rgb = patterned(image.pixels() * 3);
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // Pitch 0 means tightly packed rows. With jpeg null on entry TurboJPEG allocates the output
    // itself, which is why the bytes are copied into a vector and the buffer goes back through
    // tjFree.
    tjCompress2(handle, rgb.data(), image.width, 0, image.height, TJPF_RGB, &jpeg, &size, TJSAMP_420, 85, 0);
    Bytes sample(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    return sample;
}

uint32_t inputFormatOf(uint32_t type) {
    switch (type) {
    case KX_CONVERT_YUYV_TO_RGB888: return KX_FORMAT_YUYV;
    case KX_CONVERT_I420_TO_RGB888: return KX_FORMAT_I420;
    case KX_CONVERT_NV21_TO_RGB888:
    case KX_CONVERT_NV21_TO_RGB888_ALT: return KX_FORMAT_NV21;
    case KX_CONVERT_RGB888_TO_BGR: return KX_FORMAT_RGB888;
    // Covers the three MJPG conversions, to I420, NV21 and RGB888.
    default: return KX_FORMAT_MJPG;
    }
}

Bytes inputOf(uint32_t type, const Image& image) {
    switch (inputFormatOf(type)) {
    case KX_FORMAT_YUYV: return patterned(image.pixels() * 2);
    case KX_FORMAT_RGB888: return patterned(image.pixels() * 3);
    case KX_FORMAT_MJPG: return jpegOf(image);
    // I420 and NV21 both take 12 bits a pixel: 640 x 480 gives 307200 luma and 153600 chroma
    // bytes, 460800 in all.
    default: return patterned(image.pixels() * 3 / 2);
    }
}

// A frame of its own pool holding the payload, with one reference.
template <class T>
FrameReference<T> frameOf(uint32_t format, int width, int height, const Bytes& payload) {
    const auto pool = BufferManager::create();
    // The size is set before the acquire, so that the frame taken next has room for the whole
    // payload copied below.
    pool->setFrameBufferSize(static_cast<uint32_t>(payload.size()));
    T* frame = pool->template acquireFrame<T>();
    frame->addRef();
    std::memcpy(frame->getData(), payload.data(), payload.size());
    frame->setDataSize(static_cast<uint32_t>(payload.size()));
    frame->setFormat(format);
    frame->setWidth(static_cast<uint32_t>(width));
    frame->setHeight(static_cast<uint32_t>(height));
    return FrameReference<T>(frame);
}

void BM_Convert(benchmark::State& state) {
    const auto type = static_cast<uint32_t>(state.range(0));
    const Image image(state);
    const auto input = frameOf<ColorFrame>(inputFormatOf(type), image.width, image.height, inputOf(type, image));
    const auto filter = std::make_shared<FormatConvertFilter>();
    filter->setFormat(type);
    QuietStdout quiet;
    // The temporary drops its output at the end of this statement, before the allocation counter
    // starts.
    FrameReference<>(filter->process(input.get()));  // warm: pool, scratch, decoder buffers
    kxbench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        // The output is released at the end of each iteration, so the timing includes the release
        // and no outputs pile up.
        FrameReference<> output(filter->process(input.get()));
        benchmark::DoNotOptimize(output.get());
    }
    allocations.report(state);
    state.SetItemsProcessed(state.iterations());
}

// The library calls the filter makes for the type, on buffers made before the loop.
void BM_Convert_bare(benchmark::State& state) {
    const auto type = static_cast<uint32_t>(state.range(0));
    const Image image(state);
    const int w = image.width;
    const int h = image.height;
    const Bytes input = inputOf(type, image);
    Bytes i420(image.pixels() * 3 / 2);
    // Sized for RGB, the largest output; conversions to I420 or NV21 fill the first half.
    Bytes output(image.pixels() * 3);
    const uint8_t* src = input.data();
    uint8_t* y = i420.data();
    uint8_t* u = y + image.pixels();
    // The planes lie back to back: at 640 x 480, U starts at 307200 and V at 384000. The
    // quarter-size planes and w / 2 strides rely on even dimensions, which the registered sizes
    // have.
    uint8_t* v = u + image.pixels() / 4;
    uint8_t* dst = output.data();
    QuietStdout quiet;
    kxbench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        switch (type) {
        case KX_CONVERT_YUYV_TO_RGB888:
            // This conversion takes two passes through the i420 scratch. libyuv's RAW is R, G, B
            // in memory order.
            libyuv::YUY2ToI420(src, w * 2, y, w, u, w / 2, v, w / 2, w, h);
            libyuv::I420ToRAW(y, w, u, w / 2, v, w / 2, dst, w * 3, w, h);
            break;
        case KX_CONVERT_I420_TO_RGB888:
            libyuv::I420ToRAW(src, w, src + image.pixels(), w / 2, src + image.pixels() * 5 / 4, w / 2, dst, w * 3, w,
                              h);
            break;
        case KX_CONVERT_NV21_TO_RGB888:
        // NV21 interleaves V and U in one plane, so its stride is the full w.
        case KX_CONVERT_NV21_TO_RGB888_ALT: libyuv::NV21ToRAW(src, w, src + image.pixels(), w, dst, w * 3, w, h); break;
        case KX_CONVERT_MJPG_TO_I420:
            libyuv::MJPGToI420(src, input.size(), dst, w, dst + image.pixels(), w / 2, dst + image.pixels() * 5 / 4,
                               w / 2, w, h, w, h);
            break;
        case KX_CONVERT_RGB888_TO_BGR: libyuv::RAWToRGB24(src, w * 3, dst, w * 3, w, h); break;
        case KX_CONVERT_MJPG_TO_NV21:
            libyuv::MJPGToNV21(src, input.size(), dst, w, dst + image.pixels(), w, w, h, w, h);
            break;
        default:
            libyuv::MJPGToI420(src, input.size(), y, w, u, w / 2, v, w / 2, w, h, w, h);
            libyuv::I420ToRAW(y, w, u, w / 2, v, w / 2, dst, w * 3, w, h);
            break;
        }
        benchmark::ClobberMemory();
    }
    allocations.report(state);
    state.SetItemsProcessed(state.iterations());
}

void conversions(benchmark::internal::Benchmark* b) {
    // Walks the type constants by number, so they must be consecutive. A value without a case
    // would run as MJPG to RGB888 in BM_Convert_bare.
    for (int64_t type = KX_CONVERT_YUYV_TO_RGB888; type <= KX_CONVERT_MJPG_TO_RGB888; ++type) {
        for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1280, 720}, std::pair{1920, 1080}}) {
            b->Args({type, w, h});
        }
    }
    b->ArgNames({"type", "w", "h"})->Unit(benchmark::kMillisecond);
}

constexpr int kCloudWidth = 1280;
constexpr int kCloudHeight = 800;
constexpr size_t kCloudPoints = size_t{kCloudWidth} * kCloudHeight;

// Depth rising across the image, a tenth of it outside the valid window.
Bytes cloudDepth() {
    Bytes depth(kCloudPoints * 2);
    for (size_t p = 0; p < kCloudPoints; ++p) {
        // Multiples of ten get 0, the others a ramp that restarts every 4000 points: point 1 is
        // 301, point 3999 is 4299, point 4000 is 0, point 4001 is 301.
        const auto value = static_cast<uint16_t>(p % 10 == 0 ? 0 : 300 + p % 4000);
        std::memcpy(&depth[p * 2], &value, 2);
    }
    return depth;
}

void BM_PointCloud(benchmark::State& state) {
    const bool coloured = state.range(0) != 0;
    CAMERA_PARA para{};
    para.depthFx = para.colorFx = 900.0f;
    // The principal point is the centre of the 1280 x 800 image, and depth and colour share the
    // same intrinsics.
    para.depthCx = para.colorCx = 640.0f;
    para.depthCy = para.colorCy = 400.0f;
    para.depthWidth = para.colorWidth = kCloudWidth;
    const auto filter = std::make_shared<PointCloudFilter>(para);
    filter->setCreatePointFormat(coloured ? KX_FORMAT_RGB_POINT : KX_FORMAT_POINT);
    const auto depth = frameOf<DepthFrame>(KX_FORMAT_Y16, kCloudWidth, kCloudHeight, cloudDepth());
    const auto colour = frameOf<ColorFrame>(KX_FORMAT_I420, kCloudWidth, kCloudHeight, patterned(kCloudPoints * 3 / 2));
    const auto setPool = BufferManager::create();
    setPool->setFrameBufferSize(5 * sizeof(Frame*));
    const auto run = [&] {
        FrameSet* set = setPool->acquireFrame<FrameSet>();
        set->addRef();
        // The slots take raw pointers, so the set gets references of its own, while depth and
        // colour keep theirs for the next run.
        depth->addRef();
        colour->addRef();
        set->slots()[0] = depth.get();
        set->slots()[1] = colour.get();
        const FrameReference<> own(set);
        const FrameReference<> result(filter->process(set));
        // The points are looked up in the input set, so this must come before own lets go of it.
        benchmark::DoNotOptimize(set->findFrame(KX_FRAME_POINTS));
    };
    run();  // warm: pools, the image processor, the colour buffer
    kxbench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        run();
    }
    allocations.report(state);
    // Items are points here, 1024000 per iteration, not frames as in BM_Convert.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCloudPoints));
}

// memcpy moving as many bytes as the cloud reads (depth, and colour as I420) and writes (the
// points): each byte copied is one read and one write.
void BM_PointCloud_memoryBound(benchmark::State& state) {
    const bool coloured = state.range(0) != 0;
    // Coloured traffic is 27.5 bytes a point, 28160000 in all, so memcpy moves half, 14080000.
    // Without colour it is 14 bytes a point and a copy of 7168000.
    const size_t traffic = kCloudPoints * (coloured ? 2 + 1.5 + 24 : 2 + 12);
    const Bytes source = patterned(traffic / 2);
    Bytes destination(traffic / 2);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCloudPoints));
}

BENCHMARK(BM_Convert)->Apply(conversions);
// The same argument list as BM_Convert, so results pair up by type and size.
BENCHMARK(BM_Convert_bare)->Apply(conversions);
BENCHMARK(BM_PointCloud)->ArgName("rgb")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointCloud_memoryBound)->ArgName("rgb")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
