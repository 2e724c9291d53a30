// Samples of emulated UVC streams delivered through the Windows stand-in and WmfUvcDevice to a
// frame callback that copies each frame into a preallocated buffer (the sensors' share of the
// work), beside a plain memcpy of the same frames. Frames come as fast as they are taken.
// Streams: 1280x800 16-bit depth, 1920x1080 YUYV colour, and those two with 1280x800 IR.
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "AllocationCounter.hpp"
#include "kxemu/FramePatterns.hpp"
#include "kxtest/EmulatedUvcCamera.hpp"

namespace {

using libkxsensor::pal::FrameObject;
using libkxsensor::pal::PowerState;
using libkxsensor::pal::StreamProfile;

struct BenchStream {
    uint8_t mi;
    StreamProfile profile;
};

const BenchStream kDepth{0, {1280, 800, 30, kxemu::fourccCode("Y16")}};
const BenchStream kIr{2, {1280, 800, 30, kxemu::fourccCode("Y16")}};
const BenchStream kColor{4, {1920, 1080, 30, kxemu::fourccCode("YUY2")}};

std::vector<BenchStream> streamSet(int64_t index) {
    switch (index) {
    case 0: return {kDepth};
    case 1: return {kColor};
    default: return {kDepth, kIr, kColor};
    }
}

// What the sensor does with a sample: one copy into a frame it already has.
class CopySink {
public:
    explicit CopySink(size_t capacity) : frame_(capacity) {}

    libkxsensor::pal::FrameCallback callback(std::atomic<uint64_t>& delivered, std::atomic<uint64_t>& bytes) {
        return [this, &delivered, &bytes](StreamProfile, FrameObject sample, std::function<void()> done) {
            const size_t size = std::min<size_t>(sample.frameSize, frame_.size());
            std::memcpy(frame_.data(), sample.data, size);
            std::memcpy(metadata_, sample.metadata, sample.metadataSize);
            done();
            bytes.fetch_add(size, std::memory_order_relaxed);
            delivered.fetch_add(1, std::memory_order_release);
        };
    }

private:
    std::vector<uint8_t> frame_;
    uint8_t metadata_[256] = {};
};

void BM_UvcDelivery(benchmark::State& state) {
    const std::vector<BenchStream> streams = streamSet(state.range(0));
    kxtest::EmulatedUvcCamera camera;
    std::atomic<uint64_t> delivered{0};
    std::atomic<uint64_t> bytes{0};
    std::vector<std::shared_ptr<libkxsensor::pal::WmfUvcDevice>> devices;
    std::vector<std::unique_ptr<CopySink>> sinks;
    for (const BenchStream& stream : streams) {
        camera.function(stream.mi)->setPacing(kxemu::FramePacing::AsFastAsTaken);
        camera.function(stream.mi)->setMetadata(kxemu::MetadataShape{});
        auto device = camera.open(stream.mi);
        sinks.push_back(std::make_unique<CopySink>(size_t{stream.profile.width} * stream.profile.height * 2));
        device->setPowerState(PowerState::On);
        device->probeAndCommit(stream.profile, sinks.back()->callback(delivered, bytes), 4);
        device->streamOn(nullptr);
        device->startCallbacks();
        devices.push_back(std::move(device));
    }
    // The timing thread polls, so the delivering threads make no call on its behalf.
    const auto waitFor = [&](uint64_t count) {
        while (delivered.load(std::memory_order_acquire) < count) {
            std::this_thread::yield();
        }
    };
    waitFor(64);  // pools, continuations and buffers are warm

    const uint64_t firstFrame = delivered.load();
    const uint64_t firstByte = bytes.load();
    const uint64_t firstAllocation = kxbench::allocationCount();
    uint64_t target = firstFrame;
    for (auto _ : state) {
        target += streams.size();
        waitFor(target);
    }
    const uint64_t frames = delivered.load() - firstFrame;
    const uint64_t allocations = kxbench::allocationCount() - firstAllocation;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    state.SetBytesProcessed(static_cast<int64_t>(bytes.load() - firstByte));
    state.counters["allocs/sample"] =
        frames == 0 ? 0.0 : static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["streams"] = static_cast<double>(streams.size());

    for (size_t i = 0; i < devices.size(); ++i) {
        devices[i]->stopCallbacks();
        devices[i]->closeStream(streams[i].profile);
    }
}

// The reference: the same frames copied with memcpy, one sample per stream per iteration, each
// stream's source taken in turn from as many frames as a camera cycles through.
void BM_MemcpyOfTheSameFrames(benchmark::State& state) {
    const std::vector<BenchStream> streams = streamSet(state.range(0));
    std::vector<std::vector<std::vector<uint8_t>>> sources;
    std::vector<std::vector<uint8_t>> targets;
    for (const BenchStream& stream : streams) {
        const size_t size = size_t{stream.profile.width} * stream.profile.height * 2;
        sources.emplace_back(kxemu::kPatternCycle, std::vector<uint8_t>(size, uint8_t{0x5A}));
        targets.emplace_back(size);
    }
    uint64_t copied = 0;
    uint64_t frame = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>* source = nullptr;
        for (size_t i = 0; i < sources.size(); ++i) {
            source = &sources[i][frame % kxemu::kPatternCycle];
            std::memcpy(targets[i].data(), source->data(), source->size());
            benchmark::ClobberMemory();
            copied += source->size();
        }
        ++frame;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * streams.size()));
    state.SetBytesProcessed(static_cast<int64_t>(copied));
}

void streamSets(benchmark::internal::Benchmark* b) { b->ArgName("set")->Arg(0)->Arg(1)->Arg(2); }

BENCHMARK(BM_UvcDelivery)->Apply(streamSets)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyOfTheSameFrames)->Apply(streamSets)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
