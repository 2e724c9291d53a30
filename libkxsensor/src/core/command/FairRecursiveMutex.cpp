// Lock and unlock of the fair recursive mutex: waiting threads are served in arrival order.
#include "core/command/FairRecursiveMutex.hpp"

namespace libkxsensor {

void FairRecursiveMutex::lock() {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock guard(mutex_);
    if (depth_ > 0 && owner_ == self) {
        ++depth_;
        return;
    }
    const uint64_t ticket = nextTicket_++;
    turn_.wait(guard, [&] { return serving_ == ticket && depth_ == 0; });
    owner_ = self;
    depth_ = 1;
}

void FairRecursiveMutex::unlock() {
    std::lock_guard guard(mutex_);
    if (--depth_ > 0) {
        return;
    }
    owner_ = std::thread::id{};
    ++serving_;
    turn_.notify_all();
}

}  // namespace libkxsensor
