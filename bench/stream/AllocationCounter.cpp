/*
 * Replaces the program's global operator new and delete: new adds to a process-wide atomic and a
 * per-thread counter, then takes the memory from malloc, and delete hands it back to free.
 */
#include "AllocationCounter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> allocations{0};
thread_local uint64_t threadAllocations = 0;
}  // namespace

namespace kxbench {
uint64_t allocationCount() { return allocations.load(std::memory_order_relaxed); }
uint64_t threadAllocationCount() { return threadAllocations; }
}  // namespace kxbench

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocations;
    // malloc(0) may return null, which would look like a failure.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
