#pragma once

// A recursive mutex that serves waiting threads in the order they came.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace libkxsensor {

// A recursive mutex that hands itself to waiting threads in the order they came. A chunked
// transfer that unlocks and locks again between chunks thus lets every request that waited
// meanwhile go first, where a plain mutex would let the transfer take it back at once.
class FairRecursiveMutex {
public:
    FairRecursiveMutex() = default;
    FairRecursiveMutex(const FairRecursiveMutex&) = delete;
    FairRecursiveMutex& operator=(const FairRecursiveMutex&) = delete;

    void lock();
    void unlock();

private:
    std::mutex mutex_;
    std::condition_variable turn_;
    uint64_t nextTicket_ = 0;
    uint64_t serving_ = 0;
    std::thread::id owner_;
    unsigned depth_ = 0;
};

}  // namespace libkxsensor
