// The filter base on its own and with the pass-through filter: refusals, the thread, the queue
// of ten, references, failures on the thread and filters stopped or let go from their callback.

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FilterFrames.hpp"
#include "core/stream/VideoFrame.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/Gate.hpp"
#include "kxtest/LogCapture.hpp"
#include "pipeline/Filter/D2CFilter.hpp"

namespace libkxsensor {
namespace {

using kxtest::Bytes;
using kxtest::FrameCollector;
using kxtest::Gate;
using kxtest::makeFrame;

// A filter whose work on each frame the test gives; it counts its resets.
class ProbeFilter : public Filter {
public:
    // The work runs on the caller's thread under process() and on the filter's thread after
    // start(). A frame it returns carries a reference for the receiver.
    explicit ProbeFilter(std::function<Frame*(Frame*)> work) : work_(std::move(work)) {}
    int resets() const { return resets_.load(); }

protected:
    Frame* processFunc(Frame* frame) override { return work_(frame); }
    void resetState() override { ++resets_; }

private:
    std::function<Frame*(Frame*)> work_;
    // Atomic, so that the count can be read whichever thread does the reset.
    std::atomic<int> resets_{0};
};

// The input's reference stays with its owner, so the result needs one of its own. Without addRef()
// the receiver's release would take away the reference of the test.
Frame* passOn(Frame* frame) {
    frame->addRef();
    return frame;
}

// Two RGB pixels in one row make the payload of six bytes.
FrameReference<ColorFrame> colourFrame(uint32_t index = 7) {
    return makeFrame<ColorFrame>(KX_FORMAT_RGB888, 2, 1, Bytes(6, 1), index);
}

std::vector<FrameReference<ColorFrame>> colourFrames(uint32_t count) {
    std::vector<FrameReference<ColorFrame>> frames;
    for (uint32_t index = 0; index < count; ++index) {
        frames.push_back(colourFrame(index));
    }
    return frames;
}

// Reads through the pointers, so the frames must still be held, for instance by the collector,
// when this is called.
std::vector<uint32_t> indexesOf(const std::vector<Frame*>& frames) {
    std::vector<uint32_t> indexes;
    for (const Frame* frame : frames) {
        indexes.push_back(frame->getIndex());
    }
    return indexes;
}

TEST(FilterLifecycle, AStartedFilterRefusesStartAndProcessUntilItStops) {
    kxtest::LogCapture log;
    const auto filter = std::make_shared<ProbeFilter>(passOn);
    const auto frame = colourFrame();
    EXPECT_FALSE(filter->isProcessing());
    ASSERT_TRUE(filter->start());
    EXPECT_EQ(filter->resets(), 1);
    EXPECT_TRUE(filter->isProcessing());

    EXPECT_FALSE(filter->start());
    EXPECT_TRUE(log.contains("You can not start the processThread when filter is processing!"));
    EXPECT_EQ(filter->process(frame.get()), nullptr);
    // The capital F keeps the line of the refused start, which says "when filter is processing!",
    // out of the count.
    EXPECT_EQ(log.find("Filter is processing!", google::GLOG_ERROR).size(), 1u);
    EXPECT_EQ(frame->getRefCount(), 1u);

    filter->stop();
    EXPECT_FALSE(filter->isProcessing());
    // The wrapper takes over the reference that process() returns and gives it back at the end of
    // the test.
    const FrameReference<> result(filter->process(frame.get()));
    EXPECT_EQ(result.get(), frame.get());
    ASSERT_TRUE(filter->start());
    // The process() call in between did not reset the state: two starts, two resets.
    EXPECT_EQ(filter->resets(), 2);
}

TEST(FilterLifecycle, AProcessUnderWayRefusesASecondProcessAndAStart) {
    kxtest::LogCapture log;
    // The first gate tells the test that the work has begun, the second holds the work there, so
    // the refusals are checked while it is surely under way.
    Gate entered;
    Gate leave;
    const auto filter = std::make_shared<ProbeFilter>([&](Frame* frame) {
        entered.open();
        leave.wait();
        return passOn(frame);
    });
    const auto frame = colourFrame();
    Frame* firstResult = nullptr;
    std::thread first([&] { firstResult = filter->process(frame.get()); });
    // Without this wait the second process() could come first, be accepted and then block on the
    // closed gate in the test's own thread.
    ASSERT_TRUE(entered.wait());
    EXPECT_TRUE(filter->isProcessing());
    EXPECT_EQ(filter->process(frame.get()), nullptr);
    EXPECT_TRUE(log.contains("Filter is processing!"));
    EXPECT_FALSE(filter->start());
    EXPECT_TRUE(log.contains("You can not start the processThread when filter is processing!"));
    // Has to come before the join, since the first thread cannot finish while the gate is shut.
    // The join also makes its write to firstResult visible here.
    leave.open();
    first.join();
    EXPECT_EQ(firstResult, frame.get());
    firstResult->release();
    EXPECT_FALSE(filter->isProcessing());
    EXPECT_EQ(filter->resets(), 0);
}

TEST(FilterLifecycle, APushBeforeStartIsRefusedAndAStopBeforeStartDoesNothing) {
    kxtest::LogCapture log;
    const auto filter = std::make_shared<D2CFilter>();
    const auto frame = colourFrame();
    filter->pushFrame(frame.get());
    EXPECT_TRUE(log.contains("process thread have not started, drop this frameSet!"));
    EXPECT_EQ(frame->getRefCount(), 1u);
    filter->stop();
    EXPECT_FALSE(filter->isProcessing());
}

TEST(FilterLifecycle, TheDepthToColourFilterReturnsItsInputWithOneMoreReference) {
    const auto filter = std::make_shared<D2CFilter>();
    const auto frame = colourFrame();
    filter->setCameraPara(CAMERA_PARA{});
    Frame* result = filter->process(frame.get());
    EXPECT_EQ(result, frame.get());
    // One reference is the test's and one belongs to the result, which is the same object and not
    // a copy.
    EXPECT_EQ(frame->getRefCount(), 2u);
    result->release();
}

TEST(FilterThread, ElevenPushesWhileTheCallbackStallsDropTheOldestOfThem) {
    kxtest::LogCapture log;
    const auto filter = std::make_shared<D2CFilter>();
    FrameCollector results;
    Gate entered;
    Gate leave;
    // Runs on the filter's thread and stalls it on frame 0 alone; the later frames pass straight
    // through.
    results.setAction([&](Frame* frame) {
        if (frame->getIndex() == 0) {
            entered.open();
            leave.wait();
        }
    });
    kxtest::collectResults(*filter, results);
    ASSERT_TRUE(filter->start());
    const auto frames = colourFrames(12);
    filter->pushFrame(frames[0].get());
    // Frame 0 must have left the queue before the others are pushed. If it still held a slot, the
    // eleven pushes would drop two frames instead of one.
    ASSERT_TRUE(entered.wait());

    // Frames 1 to 10 fill the queue of ten, and the push of frame 11 drops frame 1.
    for (uint32_t index = 1; index <= 11; ++index) {
        filter->pushFrame(frames[index].get());
    }
    EXPECT_EQ(log.find("Filter source frameset queue fulled, drop the oldest frameSet!", google::GLOG_ERROR).size(),
              1u);
    // The dropped frame is back to the test's own reference, while a queued one has the queue's as
    // well.
    EXPECT_EQ(frames[1]->getRefCount(), 1u);
    EXPECT_EQ(frames[2]->getRefCount(), 2u);
    EXPECT_EQ(frames[11]->getRefCount(), 2u);

    leave.open();
    ASSERT_TRUE(results.waitFor(11));
    EXPECT_EQ(indexesOf(results.frames()), (std::vector<uint32_t>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    filter->stop();
    // Done after the stop, when no further result can arrive and take a new reference.
    results.releaseAll();
    for (const auto& frame : frames) {
        EXPECT_EQ(frame->getRefCount(), 1u) << "frame " << frame->getIndex();
    }
}

TEST(FilterThread, FailuresOnTheThreadAreLoggedAndTheThreadGoesOn) {
    kxtest::LogCapture log;
    const auto filter = std::make_shared<ProbeFilter>([](Frame* frame) -> Frame* {
        // Frame 0 makes the work throw, frame 1 gives no result, and frames 2 and 3 pass. The
        // thread has to survive the first two to deliver the others.
        switch (frame->getIndex()) {
        case 0: throw std::runtime_error("probe failure");
        case 1: return nullptr;
        default: return passOn(frame);
        }
    });
    FrameCollector results;
    // The collector keeps frame 2 although its action throws, so that frame still counts as a
    // result below.
    results.setAction([](Frame* frame) {
        if (frame->getIndex() == 2) {
            throw std::runtime_error("callback failure");
        }
    });
    kxtest::collectResults(*filter, results);
    ASSERT_TRUE(filter->start());
    const auto frames = colourFrames(4);
    for (const auto& frame : frames) {
        filter->pushFrame(frame.get());
    }
    // Two results are enough to wait for: frame 3 was pushed last and the queue keeps its order,
    // so by then the work on the other frames is over.
    ASSERT_TRUE(results.waitFor(2));
    filter->stop();

    EXPECT_EQ(indexesOf(results.frames()), (std::vector<uint32_t>{2, 3}));  // the null result reached nobody
    EXPECT_EQ(log.find("Filter process failed: probe failure", google::GLOG_ERROR).size(), 1u);
    EXPECT_EQ(log.find("Filter callback failed: callback failure", google::GLOG_ERROR).size(), 1u);
    EXPECT_EQ(frames[0]->getRefCount(), 1u);
    EXPECT_EQ(frames[1]->getRefCount(), 1u);
    results.releaseAll();
    EXPECT_EQ(frames[2]->getRefCount(), 1u);
}

TEST(FilterThread, ResultsWithoutACallbackGoBack) {
    const auto filter = std::make_shared<D2CFilter>();
    FrameCollector results;
    kxtest::collectResults(*filter, results);
    // A callback is set first and then cleared, so the empty collector at the end shows that
    // clearing works.
    filter->clearCallback();
    ASSERT_TRUE(filter->start());
    const auto frame = colourFrame();
    filter->pushFrame(frame.get());
    // The filter's thread releases the frame at a time of its own, so the count is polled.
    EXPECT_TRUE(kxtest::eventually([&] { return frame->getRefCount() == 1; }));
    filter->stop();
    EXPECT_EQ(results.size(), 0u);
}

TEST(FilterThread, TheCallbackMayStopAndRestartItsFilter) {
    const auto filter = std::make_shared<D2CFilter>();
    Gate stopped;
    bool restarted = false;
    filter->setCallback([&](Frame* frame) {
        frame->release();
        // This stop() is called on the very thread it stops, so it must return without waiting for
        // that thread to end.
        filter->stop();
        restarted = filter->start();
        // Replaces the callback that is still running. The next frame must reach the new one,
        // which opens the gate, and that shows that the restarted thread delivers.
        filter->setCallback([&](Frame* next) {
            next->release();
            stopped.open();
        });
    });
    ASSERT_TRUE(filter->start());
    const auto frames = colourFrames(2);
    filter->pushFrame(frames[0].get());
    EXPECT_TRUE(kxtest::eventually([&] { return frames[0]->getRefCount() == 1; }));
    filter->pushFrame(frames[1].get());
    ASSERT_TRUE(stopped.wait());
    EXPECT_TRUE(restarted);
    filter->stop();
    EXPECT_EQ(frames[1]->getRefCount(), 1u);
}

TEST(FilterThread, TheCallbackMayLetGoOfItsFiltersLastReference) {
    auto filter = std::make_shared<D2CFilter>();
    const std::weak_ptr<D2CFilter> watched = filter;
    Gate released;
    // The callback empties the shared pointer, so the test starts and feeds the filter through a
    // plain reference. It must not be used once the gate has opened, as the filter may be gone.
    D2CFilter& running = *filter;
    running.setCallback([&](Frame* frame) {
        frame->release();
        filter.reset();
        released.open();
    });
    ASSERT_TRUE(running.start());
    const auto frame = colourFrame();
    running.pushFrame(frame.get());
    ASSERT_TRUE(released.wait());
    // The gate opens before the callback has returned, so the filter may still be finishing; its
    // end is awaited through the weak pointer, which does not keep it alive.
    EXPECT_TRUE(kxtest::eventually([&] { return watched.expired(); }));
    EXPECT_TRUE(kxtest::eventually([&] { return frame->getRefCount() == 1; }));
}

TEST(FilterThread, NoFramePushedWhileTheFilterStopsIsLeftUnreleased) {
    const auto filter = std::make_shared<D2CFilter>();
    const auto frame = colourFrame();
    std::atomic<bool> pushing{true};
    // Pushes the same frame without a pause, so pushes fall before, during and after each of the
    // twenty starts and stops.
    std::thread pusher([&] {
        while (pushing.load()) {
            filter->pushFrame(frame.get());
        }
    });
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(filter->start());
        filter->stop();
    }
    pushing.store(false);
    pusher.join();
    // Counted after the last stop and the join, when nobody else touches the frame. One push left
    // in the queue would show as a count above 1.
    EXPECT_EQ(frame->getRefCount(), 1u);
}

}  // namespace
}  // namespace libkxsensor
