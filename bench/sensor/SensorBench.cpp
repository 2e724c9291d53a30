// UVC sensors with their streams over the real UVC devices of an emulated camera (the Media
// Foundation stand-in delivers its patterned frames): latency from the camera's presentation
// time to the stream's callback and process CPU per frame, at the camera's frame rate and flat
// out, beside a memcpy of each frame.
//   build/plain/bench/sensor_bench --benchmark_counters_tabular=true
// Counters: latency_us (mean), latency_p99_us, cpu_us_per_frame (every thread of the process,
// the emulated camera's included), frames_per_s, dropped (captured by the camera, not delivered).
// Flat out the depth chain is slower than the camera, so the sensor drops frames; their log
// lines are switched off there so that the terminal does not set the pace.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include "ProcessCpuTime.hpp"

#include "core/device/DepthProcessParam.hpp"
#include "core/sensor/UvcDepthSensor.hpp"
#include "core/sensor/UvcIrSensor.hpp"
#include "core/sensor/UvcRgbSensor.hpp"
#include "core/stream/Frame.hpp"
#include "core/stream/IStream.hpp"
#include "kxtest/DepthSettings.hpp"
#include "kxtest/EmulatedUvcCamera.hpp"

namespace libkxsensor {
namespace {

using Clock = std::chrono::steady_clock;

enum class Kind { Depth, Color, Ir };

struct Scenario {
    Kind kind;
    uint8_t mi;  // of the Quilo2 camera's function
    uint32_t width;
    uint32_t height;
    uint32_t format;
};

const Scenario kDepth{Kind::Depth, 0, 1280, 800, KX_FORMAT_RLE};  // coded depth through the whole chain
const Scenario kColor{Kind::Color, 4, 1920, 1080, KX_FORMAT_YUYV};
const Scenario kIr{Kind::Ir, 2, 1280, 800, KX_FORMAT_Y16};

DepthProcessParam fullChain() {
    DepthProcessParam param = kxtest::disparitySettings();
    param.softFilterEnabled = 1;
    param.disparityToDepth = 1;
    param.rleDecode = true;
    return param;
}

// One sensor of the camera streaming through its stream. The camera stamps each frame with its
// 1 MHz clock; the sensor's default conversion keeps the ticks, so a frame's time stamp is its
// presentation time in microseconds.
class Pipeline {
public:
    Pipeline(const Scenario& s, kxemu::FramePacing pacing) : function_(camera_.function(s.mi)) {
        function_->setPacing(pacing);
        auto device = camera_.open(s.mi);
        switch (s.kind) {
        case Kind::Depth: sensor_ = std::make_shared<UvcDepthSensor>(device, fullChain()); break;
        case Kind::Color: sensor_ = std::make_shared<UvcRgbSensor>(device); break;
        case Kind::Ir: sensor_ = std::make_shared<UvcIrSensor>(device); break;
        }
        sensor_->setTimestampConversion(1000, 0);
        sensor_->init();
        for (const auto& profile : sensor_->getStreamProfileList()) {
            const auto video = profile->as<VideoStreamProfile>();
            if (video->getWidth() == s.width && video->getHeight() == s.height && video->getFormat() == s.format &&
                video->getFps() == 30) {
                profile_ = profile;
                break;
            }
        }
        sensor_->createStream(profile_, stream_);
        stream_->init();
        stream_->start([this](void*, Frame* frame) { arrived(frame); }, nullptr, profile_);
    }
    ~Pipeline() {
        stream_->stop();
        stream_->deInit();
    }

    void waitForFrame() {
        std::unique_lock lock(mutex_);
        const uint64_t seen = seen_;
        changed_.wait(lock, [&] { return delivered_ > seen; });
        seen_ = delivered_;
    }
    void resetCounts() {
        std::lock_guard lock(mutex_);
        latencies_.clear();
        deliveredAtReset_ = delivered_;
        capturedAtReset_ = function_->framesCaptured();
    }
    uint64_t delivered() {
        std::lock_guard lock(mutex_);
        return delivered_ - deliveredAtReset_;
    }
    uint64_t captured() const { return function_->framesCaptured() - capturedAtReset_; }
    std::vector<double> latencies() {
        std::lock_guard lock(mutex_);
        return latencies_;
    }

private:
    // On the stream's worker.
    void arrived(Frame* frame) {
        const auto now = static_cast<uint32_t>(function_->clockTicks(Clock::now()));
        const auto presented = static_cast<uint32_t>(frame->getTimeStamp());
        frame->release();
        {
            std::lock_guard lock(mutex_);
            latencies_.push_back(double(now - presented));
            ++delivered_;
        }
        changed_.notify_all();
    }

    kxtest::EmulatedUvcCamera camera_;
    std::shared_ptr<kxemu::UvcFunctionDevice> function_;
    std::shared_ptr<UvcSensor> sensor_;
    std::shared_ptr<StreamProfile> profile_;
    std::shared_ptr<IStream> stream_;

    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t delivered_ = 0;
    uint64_t seen_ = 0;
    uint64_t deliveredAtReset_ = 0;
    uint64_t capturedAtReset_ = 0;
    std::vector<double> latencies_;  // microseconds
};

void runPipeline(benchmark::State& state, const Scenario& s) {
    const bool flatOut = state.range(0) == 0;
    const int logLevel = FLAGS_minloglevel;
    FLAGS_minloglevel = flatOut ? google::GLOG_FATAL : google::GLOG_WARNING;
    {
        Pipeline pipeline(s, flatOut ? kxemu::FramePacing::AsFastAsTaken : kxemu::FramePacing::CameraRate);
        for (int i = 0; i < 5; ++i)
            pipeline.waitForFrame();  // warm the pool
        pipeline.resetCounts();
        const double cpuBefore = processCpuSeconds();
        for (auto _ : state) {
            pipeline.waitForFrame();
        }
        const double cpu = processCpuSeconds() - cpuBefore;
        const uint64_t frames = pipeline.delivered();
        std::vector<double> latencies = pipeline.latencies();
        std::sort(latencies.begin(), latencies.end());
        double sum = 0;
        for (double l : latencies)
            sum += l;
        state.counters["latency_us"] = latencies.empty() ? 0 : sum / double(latencies.size());
        state.counters["latency_p99_us"] = latencies.empty() ? 0 : latencies[latencies.size() * 99 / 100];
        state.counters["cpu_us_per_frame"] = frames == 0 ? 0 : cpu * 1e6 / double(frames);
        state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
        state.counters["dropped"] = double(pipeline.captured() > frames ? pipeline.captured() - frames : 0);
    }
    FLAGS_minloglevel = logLevel;
}

void BM_Depth1280x800FullChain(benchmark::State& state) { runPipeline(state, kDepth); }
void BM_Color1920x1080Yuyv(benchmark::State& state) { runPipeline(state, kColor); }
void BM_Ir1280x800Y16(benchmark::State& state) { runPipeline(state, kIr); }

// Argument 30: the camera's frame rate; 0: flat out.
void rates(benchmark::internal::Benchmark* b) {
    b->ArgName("fps")->Arg(30)->Arg(0)->MinTime(3)->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Depth1280x800FullChain)->Apply(rates);
BENCHMARK(BM_Color1920x1080Yuyv)->Apply(rates);
BENCHMARK(BM_Ir1280x800Y16)->Apply(rates);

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
BENCHMARK(BM_MemcpyFrame)->ArgName("bytes")->Arg(1280 * 800 * 2)->Arg(1920 * 1080 * 2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace libkxsensor
