// The frame pool: frame classes, its limit, reuse order, resizing and its lifetime.
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/Types.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/FrameSet.hpp"
#include "core/stream/MotionFrame.hpp"
#include "core/stream/PointsFrame.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

// A sized pool and the frames taken from it, each holding the producer's reference.
class PoolTest : public testing::Test {
protected:
    static constexpr uint32_t kBufferSize = 64;

    void SetUp() override { pool_->setFrameBufferSize(kBufferSize); }

    // A frame leaves acquireFrame with a count of 0, so take() adds the reference that a later
    // release() gives back. When the pool has no frame to give, the null pointer is passed on.
    template <class T = DepthFrame>
    T* take() {
        T* frame = pool_->acquireFrame<T>();
        if (frame != nullptr) {
            frame->addRef();
        }
        return frame;
    }
    // Entries are null once the pool's limit is passed, so callers either stay below it or count
    // the nulls.
    std::vector<DepthFrame*> takeMany(size_t count) {
        std::vector<DepthFrame*> frames;
        for (size_t i = 0; i < count; ++i) {
            frames.push_back(take());
        }
        return frames;
    }

    std::shared_ptr<BufferManager> pool_ = BufferManager::create();
};

TEST_F(PoolTest, NewFramesAreOfTheirClassWithAZeroFilledPayloadOfTheBufferSize) {
    // Bypasses take() in order to see the count of 0 before any reference is added.
    DepthFrame* depth = pool_->acquireFrame<DepthFrame>();
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->getRefCount(), 0u);
    EXPECT_EQ(depth->getType(), uint32_t{KX_FRAME_DEPTH});
    EXPECT_FLOAT_EQ(depth->getValueScale(), 1.0f);
    EXPECT_EQ(depth->getDataSize(), kBufferSize);
    EXPECT_EQ(depth->getBufferSize(), kBufferSize);
    ASSERT_NE(depth->getData(), nullptr);
    EXPECT_TRUE(std::all_of(depth->getData(), depth->getData() + kBufferSize, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(depth->getIndex(), 0u);
    EXPECT_EQ(depth->getMetadataSize(), 0u);
    // Adding a reference and dropping it is what returns a frame acquired directly to the pool.
    depth->addRef();
    depth->release();
}

// The pool is local, so the frame is released before the last owner of the pool goes out of scope.
template <class T>
uint32_t typeOfANewFrame() {
    std::shared_ptr<BufferManager> pool = BufferManager::create();
    T* frame = pool->acquireFrame<T>();
    frame->addRef();
    const uint32_t type = frame->getType();
    frame->release();
    return type;
}

TEST(Pool, EveryFrameClassComesWithItsType) {
    EXPECT_EQ(typeOfANewFrame<IRFrame>(), uint32_t{KX_FRAME_IR});
    EXPECT_EQ(typeOfANewFrame<ColorFrame>(), uint32_t{KX_FRAME_COLOR});
    EXPECT_EQ(typeOfANewFrame<AccelFrame>(), uint32_t{KX_FRAME_ACCEL});
    EXPECT_EQ(typeOfANewFrame<GyroFrame>(), uint32_t{KX_FRAME_GYRO});
    EXPECT_EQ(typeOfANewFrame<FrameSet>(), uint32_t{KX_FRAME_SET});
    EXPECT_EQ(typeOfANewFrame<PointsFrame>(), uint32_t{KX_FRAME_POINTS});
    EXPECT_EQ(typeOfANewFrame<Frame>(), 0u);
}

TEST_F(PoolTest, HandsOutAtMostFortyFramesAndReusesTheFirstOneBack) {
    // Takes everything the pool allows. The next request gets null, and the count stays at the
    // limit.
    std::vector<DepthFrame*> frames = takeMany(BufferManager::kMaxFrames);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), nullptr), 0);
    EXPECT_EQ(pool_->acquireFrame<DepthFrame>(), nullptr);
    EXPECT_EQ(pool_->getFrameCount(), BufferManager::kMaxFrames);

    // With this the only idle frame, the next request has to return that same object, whatever its
    // position in the vector.
    frames[17]->release();
    DepthFrame* again = take();
    EXPECT_EQ(again, frames[17]);
    frames[17] = again;
    for (DepthFrame* frame : frames) {
        frame->release();
    }
}

TEST_F(PoolTest, ReusesFirstRecycledFirstAndTrimsTheIdleListToTen) {
    // Frames come back in the order 0 to 11, and the idle list may hold all 12 for now, because
    // trimming happens when a frame is acquired and not when it is released.
    std::vector<DepthFrame*> frames = takeMany(12);
    for (DepthFrame* frame : frames) {
        frame->release();
    }
    EXPECT_EQ(pool_->getIdleFrameCount(), 12u);

    // Taking frames[0] leaves 11 idle, and trimming to ten destroys frames[1]. The total is then
    // 10 idle plus 1 out. The following take gets frames[2] and leaves 9, so nothing more is
    // trimmed.
    DepthFrame* reused = take();
    EXPECT_EQ(reused, frames[0]);
    EXPECT_EQ(pool_->getIdleFrameCount(), 10u);  // frames[1] was destroyed
    EXPECT_EQ(pool_->getFrameCount(), 11u);
    DepthFrame* next = take();
    EXPECT_EQ(next, frames[2]);
    EXPECT_EQ(pool_->getIdleFrameCount(), 9u);
    reused->release();
    next->release();
}

TEST_F(PoolTest, AFrameTakenAgainBeforeItIsRecycledStaysOut) {
    DepthFrame* frame = take();
    // Calls the recycling step by hand while a reference is still held, as if the frame had been
    // taken again in between. The pool must leave it out, or two holders could be given the same
    // frame.
    BufferManager::recycleFrame(frame, pool_.get());
    EXPECT_EQ(pool_->getIdleFrameCount(), 0u);
    frame->release();
    EXPECT_EQ(pool_->getIdleFrameCount(), 1u);
}

// Nothing is reset on reuse, neither the fields nor the payload, so whoever fills a reused frame
// has to set everything its readers depend on. Zero filling holds for new frames only.
TEST_F(PoolTest, AReusedFrameKeepsTheFieldsOfItsPreviousUse) {
    DepthFrame* frame = take();
    frame->setValueScale(0.125f);
    frame->setIndex(9);
    frame->setDataSize(10);
    frame->getData()[3] = 0x5A;
    frame->release();
    DepthFrame* again = take();
    ASSERT_EQ(again, frame);
    EXPECT_FLOAT_EQ(again->getValueScale(), 0.125f);
    EXPECT_EQ(again->getIndex(), 9u);
    EXPECT_EQ(again->getDataSize(), 10u);
    EXPECT_EQ(again->getData()[3], 0x5A);
    again->release();
}

TEST_F(PoolTest, AReusedFrameOfAnotherTypeIsRefusedAndDestroyed) {
    DepthFrame* frame = take();
    // Changes the type behind the pool's back, so the check made when the frame is reused as a
    // DepthFrame finds a mismatch.
    frame->setType(KX_FRAME_IR);
    frame->release();
    try {
        pool_->acquireFrame<DepthFrame>();
        FAIL() << "reuse accepted";
    } catch (const unsupported_operation_exception& e) {
        EXPECT_STREQ(e.what(), "unsupported operation, object's type is not require type");
    }
    // The refused frame is in neither count, so it does not use up a place in the pool, and the
    // next request creates a new one.
    EXPECT_EQ(pool_->getFrameCount(), 0u);
    EXPECT_EQ(pool_->getIdleFrameCount(), 0u);
    DepthFrame* fresh = take();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getType(), uint32_t{KX_FRAME_DEPTH});
    fresh->release();
}

// For the base class there is no single type to require, so the changed type does not stop the
// reuse.
TEST_F(PoolTest, APlainFramePoolReusesItsFramesWhateverTheirType) {
    Frame* frame = take<Frame>();
    frame->setType(KX_FRAME_COLOR);
    frame->release();
    EXPECT_EQ(take<Frame>(), frame);
    frame->release();
}

TEST_F(PoolTest, ANewBufferSizeDestroysIdleFramesAndRetiresTheOnesStillOut) {
    // Four frames exist before the resize, three idle and one out. The resize destroys the idle
    // ones at once, so the count drops to 1.
    std::vector<DepthFrame*> idle = takeMany(3);
    DepthFrame* out = take();
    for (DepthFrame* frame : idle) {
        frame->release();
    }
    ASSERT_EQ(pool_->getIdleFrameCount(), 3u);

    pool_->setFrameBufferSize(128);
    EXPECT_EQ(pool_->getFrameBufferSize(), 128u);
    EXPECT_EQ(pool_->getIdleFrameCount(), 0u);
    EXPECT_EQ(pool_->getFrameCount(), 1u);

    // The frame still out keeps its buffer (ASan sees any use after free).
    std::fill(out->getData(), out->getData() + out->getBufferSize(), 0x77);
    EXPECT_EQ(out->getBufferSize(), kBufferSize);
    // The retired frame has the old 64-byte buffer, so releasing it must destroy it rather than
    // make it idle. The count of 1 further down is the fresh frame alone.
    out->release();

    DepthFrame* fresh = take();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getBufferSize(), 128u);
    EXPECT_EQ(fresh->getDataSize(), 128u);
    // Byte 127 is the last of the new size and would lie outside a buffer of the old one.
    EXPECT_EQ(fresh->getData()[127], 0);
    EXPECT_EQ(pool_->getFrameCount(), 1u);  // the retired frame went
    fresh->release();
}

// No buffer size is set, so a frame has a null data pointer and size 0, but it is counted and
// released like any other.
TEST(Pool, AnUnsizedPoolMakesFramesWithoutPayload) {
    std::shared_ptr<BufferManager> pool = BufferManager::create();
    Frame* frame = pool->acquireFrame<GyroFrame>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getData(), nullptr);
    EXPECT_EQ(frame->getDataSize(), 0u);
    frame->addRef();
    frame->release();
}

TEST(Pool, LogsItsCreationAndDestruction) {
    kxtest::LogCapture log;
    // No frame is out, so dropping the only owner destroys the pool immediately and both lines
    // fall within the capture.
    BufferManager::create().reset();
    EXPECT_EQ(log.find("  BufferManager create ", google::GLOG_INFO).size(), 1u);
    EXPECT_EQ(log.find("  BufferManager destory ", google::GLOG_INFO).size(), 1u);
}

TEST(Pool, AFrameOutlivesItsPoolsOwnerAndFreesThePoolWhenReleased) {
    kxtest::LogCapture log;
    std::shared_ptr<BufferManager> pool = BufferManager::create();
    pool->setFrameBufferSize(4096);
    std::vector<DepthFrame*> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(pool->acquireFrame<DepthFrame>());
        idle.back()->addRef();
    }
    DepthFrame* kept = pool->acquireFrame<DepthFrame>();
    kept->addRef();
    for (DepthFrame* frame : idle) {
        frame->release();
    }
    std::weak_ptr<BufferManager> watch = pool;
    pool.reset();  // the sensor or stream that owned the pool is gone

    // One frame is still out, and it keeps the pool alive although the last outside owner has
    // gone.
    EXPECT_FALSE(watch.expired());
    EXPECT_FALSE(log.contains("BufferManager destory"));
    std::fill(kept->getData(), kept->getData() + 4096, 0x42);
    kept->setIndex(5);
    kept->addRef();  // a second holder
    // The count goes from 2 to 1, so the frame stays in use and the pool must remain.
    kept->release();
    EXPECT_FALSE(watch.expired());

    // The last reference goes, and with it the pool and its three idle frames.
    kept->release();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(log.contains("BufferManager destory"));
}

TEST(Pool, ThreadsSharingAPoolNeverExceedItsBound) {
    std::shared_ptr<BufferManager> pool = BufferManager::create();
    pool->setFrameBufferSize(32);
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    // Each thread can hold up to 16 frames, so three of them can ask for 48 against a limit of 40.
    // Refusals are therefore possible and are handled as a normal result.
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&pool, &refused, t] {
            std::vector<Frame*> held;
            for (int i = 0; i < 3000; ++i) {
                Frame* frame = pool->acquireFrame<ColorFrame>();
                if (frame == nullptr) {
                    ++refused;
                } else {
                    frame->addRef();
                    frame->setIndex(static_cast<uint32_t>(i));
                    frame->getData()[0] = static_cast<uint8_t>(t);
                    held.push_back(frame);
                }
                // Gives everything back at 16 frames or after a refusal. Without the second
                // condition, the threads could sit on their frames while the pool stays exhausted.
                if (held.size() > 15 || (frame == nullptr && !held.empty())) {
                    for (Frame* h : held) {
                        h->release();
                    }
                    held.clear();
                }
                EXPECT_LE(pool->getFrameCount(), BufferManager::kMaxFrames);
            }
            for (Frame* h : held) {
                h->release();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Everything has been released and the threads are joined, so a frame missing from the idle
    // list would be a lost one.
    EXPECT_EQ(pool->getIdleFrameCount(), pool->getFrameCount());
    EXPECT_LE(pool->getFrameCount(), BufferManager::kMaxFrames);
}

TEST(Pool, ResizingWhileFramesComeAndGoDestroysNoFrameInUse) {
    std::shared_ptr<BufferManager> pool = BufferManager::create();
    pool->setFrameBufferSize(32);
    std::atomic<bool> done{false};
    std::atomic<uint64_t> cycles{0};
    std::vector<std::thread> users;
    for (int t = 0; t < 2; ++t) {
        users.emplace_back([&pool, &done, &cycles] {
            while (!done) {
                Frame* frame = pool->acquireFrame<DepthFrame>();
                // A null result is retried and not counted as a cycle.
                if (frame == nullptr) {
                    continue;
                }
                frame->addRef();
                // The whole buffer stays this frame's until it is released (ASan sees any reuse).
                std::fill(frame->getData(), frame->getData() + frame->getBufferSize(), 0x3C);
                frame->release();
                ++cycles;
            }
        });
    }
    for (uint64_t i = 0; i < 1000; ++i) {
        // Ties the resizes to real traffic: resize 5 waits until 100 cycles are done, so the sizes
        // change while frames are in use and not all before the threads get going.
        while (cycles < i * 20) {
            std::this_thread::yield();  // let frames come and go between two resizes
        }
        // The pool starts at 32 and even steps set 64, so each call really changes the size.
        pool->setFrameBufferSize(i % 2 == 0 ? 64 : 32);
    }
    done = true;
    for (std::thread& user : users) {
        user.join();
    }
    // Frames retired by a resize must have been destroyed on release, so what is left in the pool
    // is idle.
    EXPECT_EQ(pool->getIdleFrameCount(), pool->getFrameCount());
}

}  // namespace
}  // namespace libkxsensor
