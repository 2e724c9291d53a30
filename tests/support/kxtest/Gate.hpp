// A gate tests hold threads at until they open it, and can close again to hold the next ones.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace kxtest {

// Waits are bounded so a broken test fails instead of hanging.
class Gate {
public:
    enum class Initially { Closed, Open };

    explicit Gate(Initially state = Initially::Closed) : closed_(state == Initially::Closed) {}

    void open() {
        std::lock_guard lock(mutex_);
        closed_ = false;
        changed_.notify_all();
    }
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    // Waits while the gate is closed; false when it stayed closed for the whole limit.
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.notify_all();
        const bool passed = changed_.wait_for(lock, limit, [this] { return !closed_; });
        --held_;
        return passed;
    }
    // True once `count` threads wait at the gate.
    bool waitUntilHeld(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return held_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_;
    size_t held_ = 0;
};

}  // namespace kxtest
