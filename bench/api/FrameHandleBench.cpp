// The flat interface's frame path: a trivial getter on a frame handle beside the bare accessor,
// and one delivered frame becoming a handle that the application's callback reads and deletes,
// beside the internal callback that reads and releases the frame itself.
#include <benchmark/benchmark.h>

#include "AllocationCounter.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/VideoFrame.hpp"
#include "impl/CallbackAdapters.hpp"
#include "impl/FlatHandles.hpp"

namespace {

using libkxsensor::BufferManager;
using libkxsensor::ColorFrame;
using libkxsensor::Frame;

constexpr uint32_t kFrameBytes = 64;

std::shared_ptr<BufferManager> smallPool() {
    std::shared_ptr<BufferManager> pool = BufferManager::create();
    pool->setFrameBufferSize(kFrameBytes);
    return pool;
}

// A frame of the pool with the one reference a producer hands on.
Frame* deliveredFrame(BufferManager& pool) {
    Frame* frame = pool.acquireFrame<ColorFrame>();
    frame->addRef();
    return frame;
}

void BM_BareFrameGetter(benchmark::State& state) {
    const std::shared_ptr<BufferManager> pool = smallPool();
    kx_frame handle{deliveredFrame(*pool)};
    kx_frame* frame = &handle;
    for (auto _ : state) {
        benchmark::DoNotOptimize(frame);
        benchmark::DoNotOptimize(frame->frame->getType());
    }
    handle.frame->release();
}
BENCHMARK(BM_BareFrameGetter);

void BM_FlatFrameGetter(benchmark::State& state) {
    const std::shared_ptr<BufferManager> pool = smallPool();
    kx_frame handle{deliveredFrame(*pool)};
    kx_frame* frame = &handle;
    kx_error* error = nullptr;
    kxbench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(frame);
        benchmark::DoNotOptimize(kx_frame_get_type(frame, &error));
    }
    allocations.report(state);
    handle.frame->release();
}
BENCHMARK(BM_FlatFrameGetter);

// The reference: the library's own callback reads the frame and releases it to its pool.
void BM_InternalFrameDelivery(benchmark::State& state) {
    const std::shared_ptr<BufferManager> pool = smallPool();
    const libkxsensor::FrameCallback callback = [](void*, Frame* frame) {
        benchmark::DoNotOptimize(frame->getData());
        frame->release();
    };
    kxbench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        callback(nullptr, deliveredFrame(*pool));
    }
    allocations.report(state);
}
BENCHMARK(BM_InternalFrameDelivery);

void readAndDelete(kx_frame* frame, void*) {
    benchmark::DoNotOptimize(kx_frame_data(frame, nullptr));
    kx_delete_frame(frame, nullptr);
}

// Through the flat adapter: a new handle per frame, read and deleted by the application.
void BM_FlatFrameDelivery(benchmark::State& state) {
    const std::shared_ptr<BufferManager> pool = smallPool();
    const libkxsensor::FrameCallback callback = libkxsensor::api::frameAdapter(readAndDelete, nullptr);
    kxbench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        callback(nullptr, deliveredFrame(*pool));
    }
    allocations.report(state);
}
BENCHMARK(BM_FlatFrameDelivery);

}  // namespace
