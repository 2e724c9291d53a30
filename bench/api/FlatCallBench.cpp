// The flat interface's call frame: a call that succeeds beside the bare body (no allocation, the
// argument text never built), and a failing call that makes and frees its record.
#include <cstdint>
#include <stdexcept>

#include <benchmark/benchmark.h>

#include "AllocationCounter.hpp"
#include "impl/ApiCall.hpp"
#include "impl/FlatHandles.hpp"

namespace {

using libkxsensor::api::ApiCall;

uint32_t bareCount(const kx_device_list* list) { return static_cast<uint32_t>(list->infos.size()); }

void BM_BareBody(benchmark::State& state) {
    kx_device_list list{nullptr, {nullptr, nullptr}};
    kx_device_list* handle = &list;
    kxbench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(handle);
        benchmark::DoNotOptimize(bareCount(handle));
    }
    allocations.report(state);
}
BENCHMARK(BM_BareBody);

void BM_FlatCallThatSucceeds(benchmark::State& state) {
    kx_device_list list{nullptr, {nullptr, nullptr}};
    kx_device_list* handle = &list;
    kx_error* error = nullptr;
    kxbench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(handle);
        benchmark::DoNotOptimize(kx_device_list_device_count(handle, &error));
    }
    allocations.report(state);
    if (error != nullptr) {
        state.SkipWithError("the call failed");
    }
}
BENCHMARK(BM_FlatCallThatSucceeds);

// The same frame around a body that throws a standard error: classified, the text built, the
// record made and freed by the caller.
void BM_FlatCallThatFails(benchmark::State& state) {
    uint32_t index = 7;
    kx_device_list* handle = nullptr;
    kxbench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        kx_error* error = nullptr;
        const uint32_t count =
            ApiCall("kx_device_list_device_count", &error, "list, index", handle, &index)
                .run(0xFFFFFFFF, []() -> uint32_t { throw std::runtime_error("index out of range!"); });
        benchmark::DoNotOptimize(count);
        kx_delete_error(error);
    }
    allocations.report(state);
}
BENCHMARK(BM_FlatCallThatFails);

}  // namespace
