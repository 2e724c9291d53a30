#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>

namespace kxbench {

// Number of global operator new calls made so far by the whole process.
uint64_t allocationCount();
// The same, made by the calling thread.
uint64_t threadAllocationCount();

// Reports the operator new calls per iteration made between its construction and report().
class AllocationsPerIteration {
public:
    AllocationsPerIteration() : start_(allocationCount()) {}
    void report(benchmark::State& state) const {
        state.counters["allocs/iter"] =
            benchmark::Counter(static_cast<double>(allocationCount() - start_), benchmark::Counter::kAvgIterations);
    }

private:
    uint64_t start_;
};

}  // namespace kxbench
