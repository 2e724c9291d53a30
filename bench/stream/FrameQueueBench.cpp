// One frame bounced between two threads through two frame queues, beside the same round trip
// through a plain mutex-and-condition-variable mailbox.
#include <condition_variable>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>

#include "AllocationCounter.hpp"
#include "core/stream/FrameQueue.hpp"
#include "core/stream/VideoFrame.hpp"

namespace {

using libkxsensor::Frame;
using libkxsensor::FrameQueue;
using libkxsensor::IRFrame;

constexpr uint32_t kForever = 0xFFFFFFFF;

// One iteration is two hand-offs: the frame goes to the partner through one queue and comes back
// through the other.
void BM_FrameQueuePingPong(benchmark::State& state) {
    FrameQueue there(10);
    FrameQueue back(10);
    std::thread partner([&] {
        Frame* frame = nullptr;
        while (there.dequeue(frame, kForever)) {
            back.enqueue(frame);
        }
    });
    IRFrame frame;
    frame.addRef();
    // Starts after the queues and the thread exist, so creating them is not counted; the partner's
    // allocations in the loop are.
    kxbench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        there.enqueue(&frame);
        Frame* returned = nullptr;
        back.dequeue(returned, kForever);
        benchmark::DoNotOptimize(returned);
    }
    allocations.report(state);
    // Has to precede join(): the partner leaves its loop only when dequeue returns false.
    there.flush();
    partner.join();
}

// The reference: one slot under a mutex, a condition variable to wait on it.
class Mailbox {
public:
    void put(Frame* frame) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Overwrites whatever is in the slot, which suits the ping-pong, where a single frame
            // is on its way.
            slot_ = frame;
        }
        ready_.notify_one();
    }
    Frame* take() {
        std::unique_lock<std::mutex> lock(mutex_);
        // After close() a frame still in the slot is handed out first; null then tells the taker
        // that the mailbox is closed.
        ready_.wait(lock, [this] { return slot_ != nullptr || closed_; });
        Frame* frame = slot_;
        // Without emptying the slot the next take() would return the same frame again instead of
        // waiting.
        slot_ = nullptr;
        return frame;
    }
    void close() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    Frame* slot_ = nullptr;
    bool closed_ = false;
};

void BM_MailboxPingPong(benchmark::State& state) {
    Mailbox there;
    Mailbox back;
    std::thread partner([&] {
        while (Frame* frame = there.take()) {
            back.put(frame);
        }
    });
    IRFrame frame;
    for (auto _ : state) {
        there.put(&frame);
        benchmark::DoNotOptimize(back.take());
    }
    // Makes the partner's take() return null, which ends its loop; join() would otherwise never
    // return.
    there.close();
    partner.join();
}

BENCHMARK(BM_FrameQueuePingPong)->UseRealTime();
BENCHMARK(BM_MailboxPingPong)->UseRealTime();

}  // namespace
