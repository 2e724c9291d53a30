// The counters of media-buffer locks taken and still held.
#include "platform/winapi/mf/MediaBuffer.hpp"

#include <atomic>

#include "platform/winapi/mf/MediaBufferImpl.hpp"

namespace winapi {

namespace {

std::atomic<uint64_t> locksTaken{0};
std::atomic<int64_t> locksOutstanding{0};

}  // namespace

// Called with 1 for a Lock and -1 for an Unlock. Only the 1 raises `locksTaken`, so two Locks and
// one Unlock leave 2 taken and 1 outstanding.
void countBufferLock(int delta) {
    if (delta > 0) {
        locksTaken.fetch_add(1, std::memory_order_relaxed);
    }
    locksOutstanding.fetch_add(delta, std::memory_order_acq_rel);
}

MediaBufferLocks mediaBufferLocks() {
    return MediaBufferLocks{locksTaken.load(std::memory_order_acquire),
                            locksOutstanding.load(std::memory_order_acquire)};
}

}  // namespace winapi
