#pragma once

// A bounded queue that hands frames from one thread to another.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "core/stream/FixedRing.hpp"
#include "core/stream/Frame.hpp"

namespace libkxsensor {

// Bounded first-in-first-out hand-over of frames from one producing thread to one consuming
// thread. Every stored frame carries one reference: enqueue takes the caller's over, dequeue
// hands it on, and whatever the queue drops (the oldest entry of a full queue, a frame offered
// while it is closed, its entries at flush and destruction) it releases.
class FrameQueue {
public:
    explicit FrameQueue(uint32_t capacity);
    ~FrameQueue();
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    // Stores the frame at the back; a full queue releases its oldest entry. A closed queue (flushed
    // and not dequeued since) releases the frame instead of storing it. A null frame is ignored.
    void enqueue(Frame* frame);
    // Takes the front entry, waiting at most timeoutMs for one (0 does not wait); true when out was
    // set. Reopens the queue to entries. After a flush an empty queue no longer waits.
    bool dequeue(Frame*& out, uint32_t timeoutMs);
    // Closes the queue, releases its entries and wakes the consumer at once.
    void flush();
    // Accepts entries again, and an empty queue waits again.
    void reopen();

    uint32_t size() const;

private:
    void releaseEntries();

    mutable std::mutex mutex_;
    std::condition_variable available_;
    FixedRing<Frame*> entries_;
    bool accepting_ = true;
    bool flushed_ = false;
};

}  // namespace libkxsensor
