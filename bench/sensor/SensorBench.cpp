// UVC sensors with their streams, sample to stream callback: latency and process CPU per frame
// at the camera's frame rate and flat out, beside a memcpy of each frame. Samples come from the
// test double of the UVC interface (its delivery thread hands each sample to the sensor as the
// platform does); pool, queue, worker and processing chain are the library's.
//   build/plain/bench/sensor_bench --benchmark_counters_tabular=true
// Counters: latency_us (mean), latency_p99_us, cpu_us_per_frame (all threads of the process).

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

#include "common/Constants.hpp"
#include "core/device/DepthProcessParam.hpp"
#include "core/sensor/UvcDepthSensor.hpp"
#include "core/sensor/UvcIrSensor.hpp"
#include "core/sensor/UvcRgbSensor.hpp"
#include "core/stream/Frame.hpp"
#include "core/stream/IStream.hpp"
#include "kxemu/DepthRleEncoder.hpp"
#include "kxtest/FakeUvcDevice.hpp"

namespace libkxsensor {
namespace {

using Clock = std::chrono::steady_clock;

enum class Kind { Depth, Color, Ir };

struct Scenario {
    Kind kind;
    uint32_t width;
    uint32_t height;
    uint32_t format;
    const char* code;
};

const Scenario kDepth{Kind::Depth, 1280, 800, KX_FORMAT_RLE, "MJPG"};  // coded depth, the whole chain
const Scenario kColor{Kind::Color, 1920, 1080, KX_FORMAT_YUYV, "YUY2"};
const Scenario kIr{Kind::Ir, 1280, 800, KX_FORMAT_Y16, "Y16"};

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Disparity codes of a tilted plane with speckles, run-length coded as the camera sends them.
std::vector<uint8_t> codedDepth(uint32_t w, uint32_t h) {
    std::vector<uint16_t> codes(size_t{w} * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const bool speckle = (x * 7 + y * 13) % 97 == 0;
            codes[size_t{y} * w + x] = uint16_t(speckle ? 2000 : 600 + x / 8 + y / 16);
        }
    }
    return kxemu::encodeRleDepth(codes.data(), w, h);
}

DepthProcessParam fullChain() {
    DepthProcessParam param;
    param.referenceDistance = 800;
    param.subpixelScale = 8;
    param.pixelSize = 0.01;
    param.baselineFactor = 7.5f;
    param.disparityOffset = 80;
    param.minDepth = 100;
    param.maxDepth = 10000;
    param.softFilterEnabled = 1;
    param.disparityToDepth = 1;
    param.rleDecode = true;
    return param;
}

std::vector<uint8_t> image(const Scenario& s) {
    if (s.kind == Kind::Depth) {
        return codedDepth(s.width, s.height);
    }
    std::vector<uint8_t> bytes(size_t{s.width} * s.height * 2);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 31);
    return bytes;
}

// One sensor streaming through its stream. The sample source keeps at most two frames in
// flight, so that flat out measures the path rather than drops.
class Pipeline {
public:
    static constexpr uint64_t kInFlight = 2;
    static constexpr size_t kStamps = 1024;

    Pipeline(const Scenario& s, double rateHz) : data_(std::make_shared<const std::vector<uint8_t>>(image(s))) {
        device_ = std::make_shared<kxtest::FakeUvcDevice>();
        switch (s.kind) {
            case Kind::Depth:
                sensor_ = std::make_shared<UvcDepthSensor>(device_, fullChain());
                break;
            case Kind::Color:
                sensor_ = std::make_shared<UvcRgbSensor>(device_);
                break;
            case Kind::Ir:
                sensor_ = std::make_shared<UvcIrSensor>(device_);
                break;
        }
        const auto profile = std::make_shared<VideoStreamProfile>(sensor_->getSensorType(), s.format, s.width, s.height,
                                                                  rateHz > 0 ? uint32_t(rateHz) : 30);
        device_->streamContinuously([this](uint64_t index) { return next(index); }, rateHz);
        sensor_->createStream(profile, stream_);
        stream_->init();
        stream_->start([this](void*, Frame* frame) { arrived(frame); }, nullptr, profile);
    }
    ~Pipeline() {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
        stream_->stop();
        stream_->deInit();
    }

    // Waits for the next frame at the stream's callback.
    void waitForFrame() {
        std::unique_lock lock(mutex_);
        const uint64_t seen = seen_;
        changed_.wait(lock, [&] { return delivered_ > seen; });
        seen_ = delivered_;
    }
    void resetCounts() {
        std::lock_guard lock(mutex_);
        latencies_.clear();
        framesAtReset_ = delivered_;
    }
    uint64_t framesSinceReset() {
        std::lock_guard lock(mutex_);
        return delivered_ - framesAtReset_;
    }
    std::vector<double> latencies() {
        std::lock_guard lock(mutex_);
        return latencies_;
    }

private:
    // On the double's delivery thread: the sample's index rides in its device time stamp, which
    // the default conversion passes through.
    kxtest::UvcSample next(uint64_t index) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::milliseconds(50),
                              [&] { return ending_ || index < delivered_ + kInFlight; });
        }
        sentAt_[index % kStamps].store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        return kxtest::UvcSample{.sharedData = data_, .deviceTimeStamp = index};
    }
    // On the stream's worker.
    void arrived(Frame* frame) {
        const auto now = Clock::now().time_since_epoch().count();
        const auto sent = sentAt_[frame->getTimeStamp() % kStamps].load(std::memory_order_relaxed);
        frame->release();
        {
            std::lock_guard lock(mutex_);
            latencies_.push_back(std::chrono::duration<double, std::micro>(Clock::duration(now - sent)).count());
            ++delivered_;
        }
        changed_.notify_all();
    }

    const std::shared_ptr<const std::vector<uint8_t>> data_;
    std::shared_ptr<kxtest::FakeUvcDevice> device_;
    std::shared_ptr<UvcSensor> sensor_;
    std::shared_ptr<IStream> stream_;
    std::array<std::atomic<int64_t>, kStamps> sentAt_{};

    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t delivered_ = 0;
    uint64_t seen_ = 0;
    uint64_t framesAtReset_ = 0;
    bool ending_ = false;
    std::vector<double> latencies_;  // microseconds
};

void runPipeline(benchmark::State& state, const Scenario& s, double rateHz) {
    Pipeline pipeline(s, rateHz);
    for (int i = 0; i < 5; ++i) pipeline.waitForFrame();  // warm the pool
    pipeline.resetCounts();
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        pipeline.waitForFrame();
    }
    const double cpu = processCpuSeconds() - cpuBefore;
    const uint64_t frames = pipeline.framesSinceReset();
    std::vector<double> latencies = pipeline.latencies();
    std::sort(latencies.begin(), latencies.end());
    double sum = 0;
    for (double l : latencies) sum += l;
    state.counters["latency_us"] = latencies.empty() ? 0 : sum / double(latencies.size());
    state.counters["latency_p99_us"] = latencies.empty() ? 0 : latencies[latencies.size() * 99 / 100];
    state.counters["cpu_us_per_frame"] = frames == 0 ? 0 : cpu * 1e6 / double(frames);
    state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void BM_Depth1280x800FullChain(benchmark::State& state) { runPipeline(state, kDepth, double(state.range(0))); }
void BM_Color1920x1080Yuyv(benchmark::State& state) { runPipeline(state, kColor, double(state.range(0))); }
void BM_Ir1280x800Y16(benchmark::State& state) { runPipeline(state, kIr, double(state.range(0))); }

// Frame rate 0: flat out.
BENCHMARK(BM_Depth1280x800FullChain)->Arg(30)->Iterations(90)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Depth1280x800FullChain)->Arg(0)->MinTime(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Color1920x1080Yuyv)->Arg(30)->Iterations(90)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Color1920x1080Yuyv)->Arg(0)->MinTime(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ir1280x800Y16)->Arg(30)->Iterations(90)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ir1280x800Y16)->Arg(0)->MinTime(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// The reference: one copy of each frame's bytes.
void BM_MemcpyFrame(benchmark::State& state) {
    const size_t bytes = size_t(state.range(0));
    std::vector<uint8_t> source(bytes, 0x5A);
    std::vector<uint8_t> destination(bytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpyFrame)->Arg(1280 * 800 * 2)->Arg(1920 * 1080 * 2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace libkxsensor
