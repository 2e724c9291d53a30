// The pipeline over the Quilo2 device class on an emulated camera streaming depth and IR
// (1280 x 800, 16-bit) and colour (1920 x 1080 YUYV) at the camera's rate, 30 or 60 fps, with
// frame sync off and on:
//   latency_us, latency_p99_us: from the camera's presentation time of a set's colour frame to
//     the frame-set callback (compare sensor_bench's sample-to-stream latency of the same frames);
//   synthesis_cpu_pct: CPU of the synthesis thread, in percent of one core;
//   synthesis_cpu_us_per_set, synthesis_allocs_per_set: on that thread, per set delivered;
//   first_set_ms: from start to the first set; stop_ms: the stop that ends the run;
//   with_depth: the share of sets that hold a depth frame.
// With sync off the sensors keep the camera's 1 MHz ticks, so time stamps are microseconds;
// with sync on they are whole milliseconds, as the sync rule needs, and the latency carries up
// to 1 ms of truncation (0.5 ms on average). The depth chain is the family's (16-bit depth
// passes unchanged).
// Log output is off during the runs, so the terminal does not set the pace.
// Then the synthesis alone, fed pooled frames from the benchmark's thread, beside the bare
// hand-over of the same frames through frame queues; allocs/iter counts the whole process.
//   build/plain/bench/pipeline/pipeline_bench --benchmark_counters_tabular=true

#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include "AllocationCounter.hpp"
#include "core/device/Quilo2Device.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/FrameQueue.hpp"
#include "core/stream/VideoFrame.hpp"
#include "kxtest/EmulatedPlatform.hpp"
#include "pipeline/FrameSetSynthesizer.hpp"
#include "pipeline/Pipeline.hpp"

namespace libkxsensor {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kColorMi = 4;
constexpr size_t kWarmUpSets = 10;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

kxemu::CameraDescription cameraAt(uint32_t fps) {
    auto type = [fps](const char* code, uint32_t width, uint32_t height) {
        return kxemu::MediaType{
            .fourcc = kxemu::fourccCode(code), .width = width, .height = height, .fpsNumerator = fps};
    };
    kxemu::CameraDescription camera = kxemu::quilo2Camera({1, {3}});
    camera.devices[0].uvc[0].mediaTypes = {type("Y16", 1280, 800)};
    camera.devices[0].uvc[1].mediaTypes = {type("Y16", 1280, 800)};
    camera.devices[0].uvc[2].mediaTypes = {type("YUY2", 1920, 1080)};
    return camera;
}

// What the frame-set callback records, on the synthesis thread.
struct SetRecord {
    double latencyUs;
    bool withDepth;
    double threadCpu;
    uint64_t threadAllocations;
};

// A pipeline of the camera's three streams with a callback that records every set.
class CameraRun {
public:
    CameraRun(uint32_t fps, bool sync)
        : platform_(std::make_shared<kxtest::EmulatedPlatform>(cameraAt(fps))),
          color_(platform_->function(kColorMi)),
          microseconds_(!sync) {
        records_.reserve(100000);  // no allocation on the synthesis thread while it records
        device_ = std::make_shared<Quilo2Device>(nullptr, platform_, platform_->matchedCamera());
        if (microseconds_) {
            for (const auto& sensor : device_->getSensorList()) {
                sensor->setTimestampConversion(1000, 0);
            }
        }
        pipeline_ = std::make_shared<Pipeline>(device_);
        if (sync) {
            pipeline_->enableFrameSync();
        }
        startedAt_ = Clock::now();
        pipeline_->start(
            nullptr, [this](void*, FrameSet* set) { arrived(set); }, nullptr);
    }
    ~CameraRun() {
        pipeline_.reset();
        device_.reset();
    }

    void waitForSet() {
        std::unique_lock lock(mutex_);
        const size_t seen = records_.size();
        changed_.wait(lock, [&] { return records_.size() > seen; });
    }
    double stopMs() {
        const Clock::time_point start = Clock::now();
        pipeline_->stop();
        return millisecondsSince(start);
    }
    double firstSetMs() const { return firstSetMs_; }
    std::vector<SetRecord> records() {
        std::lock_guard lock(mutex_);
        return records_;
    }

private:
    void arrived(FrameSet* set) {
        const Clock::time_point now = Clock::now();
        const uint64_t nowUs = color_->clockTicks(now);
        const Frame* color = set->findFrame(KX_FRAME_COLOR);
        const uint64_t presentedUs = color == nullptr ? nowUs
                                     : microseconds_  ? color->getTimeStamp()
                                                      : color->getTimeStamp() * 1000;
        const bool withDepth = set->getDepthFrame() != nullptr;
        set->release();
        const SetRecord record{double(int64_t(nowUs - presentedUs)), withDepth, threadCpuSeconds(),
                               kxbench::threadAllocationCount()};
        {
            std::lock_guard lock(mutex_);
            if (records_.empty()) {
                firstSetMs_ = std::chrono::duration<double, std::milli>(now - startedAt_).count();
            }
            records_.push_back(record);
        }
        changed_.notify_all();
    }

    const std::shared_ptr<kxtest::EmulatedPlatform> platform_;
    const std::shared_ptr<kxemu::UvcFunctionDevice> color_;
    const bool microseconds_;
    std::shared_ptr<IDevice> device_;
    std::shared_ptr<Pipeline> pipeline_;
    Clock::time_point startedAt_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<SetRecord> records_;
    double firstSetMs_ = 0;
};

void BM_CameraToFrameSet(benchmark::State& state) {
    const auto fps = uint32_t(state.range(0));
    const bool sync = state.range(1) != 0;
    const int logLevel = FLAGS_minloglevel;
    FLAGS_minloglevel = google::GLOG_FATAL;
    {
        CameraRun run(fps, sync);
        for (size_t i = 0; i < kWarmUpSets; ++i) {
            run.waitForSet();
        }
        const Clock::time_point measuredFrom = Clock::now();
        for (auto _ : state) {
            run.waitForSet();
        }
        const double wallSeconds = millisecondsSince(measuredFrom) / 1000.0;
        const double stopMs = run.stopMs();
        std::vector<SetRecord> records = run.records();
        records.erase(records.begin(), records.begin() + kWarmUpSets - 1);  // the last warm-up set starts the count
        const SetRecord& first = records.front();
        const SetRecord& last = records.back();
        const double sets = double(records.size() - 1);
        std::vector<double> latencies;
        size_t withDepth = 0;
        for (size_t i = 1; i < records.size(); ++i) {
            latencies.push_back(records[i].latencyUs);
            withDepth += records[i].withDepth ? 1 : 0;
        }
        std::sort(latencies.begin(), latencies.end());
        double sum = 0;
        for (const double latency : latencies) {
            sum += latency;
        }
        state.counters["latency_us"] = sum / double(latencies.size());
        state.counters["latency_p99_us"] = latencies[latencies.size() * 99 / 100];
        state.counters["synthesis_cpu_pct"] = 100.0 * (last.threadCpu - first.threadCpu) / wallSeconds;
        state.counters["synthesis_cpu_us_per_set"] = (last.threadCpu - first.threadCpu) * 1e6 / sets;
        state.counters["synthesis_allocs_per_set"] = double(last.threadAllocations - first.threadAllocations) / sets;
        state.counters["first_set_ms"] = run.firstSetMs();
        state.counters["stop_ms"] = stopMs;
        state.counters["with_depth"] = double(withDepth) / double(latencies.size());
        state.counters["sets_per_s"] = sets / wallSeconds;
    }
    FLAGS_minloglevel = logLevel;
}
BENCHMARK(BM_CameraToFrameSet)
    ->ArgNames({"fps", "sync"})
    ->ArgsProduct({{30, 60}, {0, 1}})
    ->MinTime(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Frames of the three types for the synthesis, from pools of their own.
class FrameSource {
public:
    FrameSource() {
        for (auto& pool : pools_) {
            pool = BufferManager::create();
            pool->setFrameBufferSize(64);
        }
    }
    Frame* frame(uint32_t type, uint64_t timeStamp) {
        BufferManager& pool = *pools_[type - 1];
        Frame* frame = type == KX_FRAME_COLOR   ? static_cast<Frame*>(pool.acquireFrame<ColorFrame>())
                       : type == KX_FRAME_DEPTH ? static_cast<Frame*>(pool.acquireFrame<DepthFrame>())
                                                : static_cast<Frame*>(pool.acquireFrame<IRFrame>());
        frame->addRef();
        frame->setTimeStamp(timeStamp);
        frame->setFps(30);
        return frame;
    }

private:
    std::array<std::shared_ptr<BufferManager>, 3> pools_;
};

constexpr std::array<uint32_t, 3> kTypes = {KX_FRAME_IR, KX_FRAME_COLOR, KX_FRAME_DEPTH};

// Per iteration an IR, a colour and a depth frame of one time stamp go to the handlers and the
// set they make comes back through the callback.
void BM_SynthesisRoundTrip(benchmark::State& state) {
    const bool sync = state.range(0) != 0;
    const int logLevel = FLAGS_minloglevel;
    FLAGS_minloglevel = google::GLOG_FATAL;
    FrameSource source;
    const auto synthesizer = FrameSetSynthesizer::create();
    synthesizer->setFrameSync(sync);
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t delivered = 0;
    synthesizer->start(
        {kTypes.begin(), kTypes.end()},
        [&](void*, FrameSet* set) {
            set->release();
            {
                std::lock_guard lock(mutex);
                ++delivered;
            }
            changed.notify_one();
        },
        nullptr);
    uint64_t timeStamp = 0;
    auto roundTrip = [&] {
        timeStamp += 33;
        std::unique_lock lock(mutex);
        const uint64_t seen = delivered;
        lock.unlock();
        for (const uint32_t type : kTypes) {
            synthesizer->handleFrame(type, source.frame(type, timeStamp), "dropped");
        }
        lock.lock();
        changed.wait(lock, [&] { return delivered > seen; });
    };
    for (int i = 0; i < 50; ++i) {
        roundTrip();  // warm the pools
    }
    kxbench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        roundTrip();
    }
    allocations.report(state);
    synthesizer->stop();
    FLAGS_minloglevel = logLevel;
}
BENCHMARK(BM_SynthesisRoundTrip)->ArgName("sync")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The reference: the same three frames through three frame queues to a thread that takes one
// from each and sends the first back.
void BM_FrameQueueRoundTrip(benchmark::State& state) {
    constexpr uint32_t kForever = 0xFFFFFFFF;
    FrameSource source;
    std::array<std::unique_ptr<FrameQueue>, 3> inputs;
    for (auto& queue : inputs) {
        queue = std::make_unique<FrameQueue>(10);
    }
    FrameQueue back(10);
    std::thread partner([&] {
        std::array<Frame*, 3> taken{};
        while (true) {
            for (size_t i = 0; i < taken.size(); ++i) {
                if (!inputs[i]->dequeue(taken[i], kForever)) {
                    return;
                }
            }
            taken[1]->release();
            taken[2]->release();
            back.enqueue(taken[0]);
        }
    });
    uint64_t timeStamp = 0;
    auto roundTrip = [&] {
        timeStamp += 33;
        for (size_t i = 0; i < kTypes.size(); ++i) {
            inputs[i]->enqueue(source.frame(kTypes[i], timeStamp));
        }
        Frame* returned = nullptr;
        back.dequeue(returned, kForever);
        returned->release();
    };
    for (int i = 0; i < 50; ++i) {
        roundTrip();
    }
    kxbench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        roundTrip();
    }
    allocations.report(state);
    for (auto& queue : inputs) {
        queue->flush();
    }
    partner.join();
}
BENCHMARK(BM_FrameQueueRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace libkxsensor
