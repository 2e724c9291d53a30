// A barrier a test closes to hold other threads at a point and opens to let them go on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace kxtest {

class Gate {
public:
    void close();
    void open();
    // Waits while the gate is closed.
    void pass();
    // True once `count` threads are held at the closed gate.
    bool waitUntilHeld(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
    size_t held_ = 0;
};

}  // namespace kxtest
