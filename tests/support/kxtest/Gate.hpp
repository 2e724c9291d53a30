// A one-way gate for tests that hold a thread at a point until the test lets it on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kxtest {

// Opens once; waits are bounded so a broken test fails instead of hanging.
class Gate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool wait(std::chrono::seconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

}  // namespace kxtest
