// The frame collector lets a test go only once no callback is inside it.
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "kxtest/FrameCollector.hpp"

namespace {

using libkxsensor::BufferManager;
using libkxsensor::DepthFrame;
using libkxsensor::Frame;

// A frame with the reference a producer hands to the callback.
Frame* takenFrame(BufferManager& pool) {
    Frame* frame = pool.acquireFrame<DepthFrame>();
    frame->addRef();
    return frame;
}

// A test may let the collector go once waitFor returns: no callback may still be inside it.
TEST(FrameCollector, WaitForReturnsOnlyOnceTheCallbackHasLeft) {
    const auto pool = BufferManager::create();
    kxtest::FrameCollector frames;
    std::promise<void> entered;
    std::promise<void> leave;
    std::shared_future<void> left = leave.get_future().share();
    frames.setAction([&](Frame*) {
        entered.set_value();
        left.wait();
    });
    std::thread delivery([&] { frames.callback()(nullptr, takenFrame(*pool)); });
    entered.get_future().wait();
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_FALSE(frames.waitFor(1, std::chrono::milliseconds(50)));
    leave.set_value();
    EXPECT_TRUE(frames.waitFor(1));
    delivery.join();
}

TEST(FrameCollector, ACallbackWhoseActionThrowsStillLeaves) {
    const auto pool = BufferManager::create();
    kxtest::FrameCollector frames;
    frames.setAction([](Frame*) { throw std::runtime_error("boom"); });
    EXPECT_THROW(frames.callback()(nullptr, takenFrame(*pool)), std::runtime_error);
    EXPECT_TRUE(frames.waitFor(1, std::chrono::milliseconds(0)));
}

}  // namespace
