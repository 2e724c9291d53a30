// Acquire, reference and release one frame through a shared pool, beside malloc/free of the
// same payload size; from one, two and three threads.
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "AllocationCounter.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/VideoFrame.hpp"

namespace {

using libkxsensor::BufferManager;
using libkxsensor::ColorFrame;

// Made by the first thread before the timed loop and shared by all of them inside it.
std::shared_ptr<BufferManager> sharedPool;

void BM_PoolAcquireRelease(benchmark::State& state) {
    if (state.thread_index() == 0) {
        sharedPool = BufferManager::create();
        sharedPool->setFrameBufferSize(static_cast<uint32_t>(state.range(0)));
        ColorFrame* warm = sharedPool->acquireFrame<ColorFrame>();
        warm->addRef();
        warm->release();
    }
    kxbench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        ColorFrame* frame = sharedPool->acquireFrame<ColorFrame>();
        frame->addRef();
        benchmark::DoNotOptimize(frame->getData());
        frame->release();
    }
    allocations.report(state);
    if (state.thread_index() == 0) {
        state.counters["frames"] = sharedPool->getFrameCount();
        sharedPool.reset();
    }
}

void BM_MallocFree(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* buffer = std::malloc(size);
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    }
}

// A motion sample, a VGA depth image, a 1080p YUYV image.
void payloadSizes(benchmark::internal::Benchmark* b) { b->Arg(16)->Arg(640 * 480 * 2)->Arg(1920 * 1080 * 2); }

BENCHMARK(BM_PoolAcquireRelease)->Apply(payloadSizes)->Threads(1)->Threads(2)->Threads(3)->UseRealTime();
BENCHMARK(BM_MallocFree)->Apply(payloadSizes)->Threads(1)->Threads(2)->Threads(3)->UseRealTime();

}  // namespace
