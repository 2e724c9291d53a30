// The frame queue: order, overflow, time-outs, flush, reopen and two threads.
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/stream/BufferManager.hpp"
#include "core/stream/FrameQueue.hpp"
#include "core/stream/VideoFrame.hpp"

namespace libkxsensor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// dequeue takes milliseconds, so this is a wait of about 49.7 days, in effect without end for a
// test.
constexpr uint32_t kForever = 0xFFFFFFFF;
// Bounds a wait that must end, so that a missed wake-up fails instead of hanging.
constexpr auto kLiveness = 10s;

// A queue of capacity 10 over a pool; frames handed to the queue carry one reference each.
class FrameQueueTest : public testing::Test {
protected:
    // The extra reference belongs to whoever holds the frame next: the queue, then the consumer,
    // whose release sends it back to pool_. A test must not also release a frame that it has
    // passed to enqueue.
    Frame* frame(uint32_t index) {
        Frame* f = pool_->acquireFrame<IRFrame>();
        f->addRef();
        f->setIndex(index);
        return f;
    }
    // Frames made so far minus those lying idle, so a result of 0 means that each one has come
    // back.
    uint32_t framesOut() const { return pool_->getFrameCount() - pool_->getIdleFrameCount(); }

    std::shared_ptr<BufferManager> pool_ = BufferManager::create();
    // Declared after pool_, so it is destroyed first and entries still queued go back while the
    // fixture holds the pool.
    FrameQueue queue_{10};
};

TEST_F(FrameQueueTest, FramesComeOutInTheOrderTheyWentIn) {
    for (uint32_t i = 0; i < 7; ++i) {
        queue_.enqueue(frame(i));
    }
    EXPECT_EQ(queue_.size(), 7u);
    for (uint32_t i = 0; i < 7; ++i) {
        Frame* out = nullptr;
        ASSERT_TRUE(queue_.dequeue(out, 0));
        EXPECT_EQ(out->getIndex(), i);
        out->release();
    }
    EXPECT_EQ(queue_.size(), 0u);
}

TEST_F(FrameQueueTest, AFullQueueReleasesItsOldestEntry) {
    for (uint32_t i = 0; i < 10; ++i) {
        queue_.enqueue(frame(i));
    }
    queue_.enqueue(frame(10));
    EXPECT_EQ(queue_.size(), 10u);
    EXPECT_EQ(pool_->getIdleFrameCount(), 1u);  // frame 0 went back to its pool
    Frame* out = nullptr;
    for (uint32_t i = 1; i <= 10; ++i) {
        ASSERT_TRUE(queue_.dequeue(out, 0));
        EXPECT_EQ(out->getIndex(), i);
        out->release();
    }
}

TEST_F(FrameQueueTest, AZeroTimeOutOnAnEmptyQueueReturnsAtOnceAndLeavesOutAlone) {
    // A marker that is never dereferenced. Starting from nullptr could not tell an untouched
    // pointer from one that dequeue had cleared.
    Frame* out = reinterpret_cast<Frame*>(0x1);
    EXPECT_FALSE(queue_.dequeue(out, 0));
    EXPECT_EQ(out, reinterpret_cast<Frame*>(0x1));
}

TEST_F(FrameQueueTest, AShortTimeOutWaitsItsTimeThenGivesUp) {
    Frame* out = nullptr;
    const auto start = Clock::now();
    EXPECT_FALSE(queue_.dequeue(out, 30));
    EXPECT_GE(Clock::now() - start, 30ms);
}

TEST_F(FrameQueueTest, AVeryLongTimeOutWaitsUntilAFrameComes) {
    auto waiter = std::async(std::launch::async, [this] {
        Frame* out = nullptr;
        const bool got = queue_.dequeue(out, kForever);
        return got ? out : nullptr;
    });
    // A deadline worked out in too narrow a type would wrap and end the wait within these 100 ms.
    EXPECT_EQ(waiter.wait_for(100ms), std::future_status::timeout);  // no deadline in the past
    queue_.enqueue(frame(42));
    ASSERT_EQ(waiter.wait_for(kLiveness), std::future_status::ready);
    Frame* out = waiter.get();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->getIndex(), 42u);
    out->release();
}

TEST_F(FrameQueueTest, FlushWakesAWaitingConsumerAndReleasesTheEntries) {
    auto waiter = std::async(std::launch::async, [this] {
        Frame* out = nullptr;
        return queue_.dequeue(out, kForever);
    });
    // Gives the consumer time to enter its wait, so that flush has to wake it and is not merely
    // noticed on entry.
    EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
    queue_.flush();
    ASSERT_EQ(waiter.wait_for(kLiveness), std::future_status::ready);
    EXPECT_FALSE(waiter.get());

    FrameQueue held(10);
    held.enqueue(frame(1));
    held.enqueue(frame(2));
    EXPECT_EQ(framesOut(), 2u);
    held.flush();
    EXPECT_EQ(held.size(), 0u);
    EXPECT_EQ(framesOut(), 0u);
}

TEST_F(FrameQueueTest, AFlushedQueueNeverWaitsUntilReopened) {
    queue_.flush();
    // A closed queue refuses frames and releases them.
    queue_.enqueue(frame(1));
    EXPECT_EQ(queue_.size(), 0u);
    EXPECT_EQ(framesOut(), 0u);

    Frame* out = nullptr;
    for (int i = 0; i < 3; ++i) {
        // A second thread makes the call, so the wait for its result can be bounded. The task
        // writes to out by reference and has ended by the time this thread uses out again.
        auto attempt = std::async(std::launch::async, [this, &out] { return queue_.dequeue(out, kForever); });
        ASSERT_EQ(attempt.wait_for(kLiveness), std::future_status::ready);
        EXPECT_FALSE(attempt.get());
    }
    // That dequeue opened the queue to entries again, without waiting.
    queue_.enqueue(frame(2));
    ASSERT_TRUE(queue_.dequeue(out, kForever));
    EXPECT_EQ(out->getIndex(), 2u);
    out->release();

    queue_.reopen();
    const auto start = Clock::now();
    // After reopen an empty queue waits again: the full 50 ms pass, where a flushed queue gave up
    // at once.
    EXPECT_FALSE(queue_.dequeue(out, 50));
    EXPECT_GE(Clock::now() - start, 50ms);
    queue_.enqueue(frame(3));
    ASSERT_TRUE(queue_.dequeue(out, 0));
    EXPECT_EQ(out->getIndex(), 3u);
    out->release();
}

TEST_F(FrameQueueTest, DestructionReleasesTheEntries) {
    {
        FrameQueue doomed(4);
        // Six frames go into four places: frames 0 and 1 are released on overflow, which leaves
        // four out until the scope ends.
        for (uint32_t i = 0; i < 6; ++i) {
            doomed.enqueue(frame(i));
        }
        EXPECT_EQ(framesOut(), 4u);
    }
    EXPECT_EQ(framesOut(), 0u);
}

TEST_F(FrameQueueTest, NullFramesAreNotStored) {
    queue_.enqueue(nullptr);
    EXPECT_EQ(queue_.size(), 0u);
}

TEST_F(FrameQueueTest, OneProducerAndOneConsumerLoseNoFrameAndKeepTheOrder) {
    constexpr uint32_t kFrames = 20000;
    // The producer writes to byte 0 of each payload, so the frames need a buffer.
    pool_->setFrameBufferSize(8);
    // The capacity lies above the 40 frames the pool hands out, so the queue cannot overflow and
    // drop one. A producer that gets ahead is held back by acquireFrame returning null.
    FrameQueue handOver(128);
    std::thread producer([&] {
        uint32_t index = 0;
        while (index < kFrames) {
            Frame* f = pool_->acquireFrame<IRFrame>();
            if (f == nullptr) {
                std::this_thread::yield();  // all 40 frames are on their way
                continue;
            }
            f->addRef();
            f->setIndex(index);
            // Keeps the low 8 bits, so index 300 is stored as 44; the consumer uses it to check
            // that payload and index travel together.
            f->getData()[0] = static_cast<uint8_t>(index);
            handOver.enqueue(f);
            ++index;
        }
    });
    uint32_t expected = 0;
    while (expected < kFrames) {
        Frame* out = nullptr;
        ASSERT_TRUE(handOver.dequeue(out, 5000));
        ASSERT_EQ(out->getIndex(), expected);
        ASSERT_EQ(out->getData()[0], static_cast<uint8_t>(expected));
        out->release();
        ++expected;
    }
    producer.join();
    EXPECT_EQ(framesOut(), 0u);
    EXPECT_LE(pool_->getFrameCount(), BufferManager::kMaxFrames);
}

}  // namespace
}  // namespace libkxsensor
