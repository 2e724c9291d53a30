// The one-off call on a thread of its own that the HID device's retries run on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "kxtest/Eventually.hpp"
#include "platform/pal/hid/DelayedCall.hpp"

namespace {

using kxtest::eventually;
using libkxsensor::pal::DelayedCall;
using namespace std::chrono_literals;

TEST(DelayedCall, RunsOnceWhenDueAndARescheduleMovesTheCall) {
    std::atomic<int> calls{0};
    DelayedCall call([&] { ++calls; });
    call.schedule(std::chrono::hours(1));
    call.schedule(0ms);  // earlier than the call waiting
    ASSERT_TRUE(eventually([&] { return calls == 1; }));
    call.schedule(0ms);
    ASSERT_TRUE(eventually([&] { return calls == 2; }));
    call.schedule(std::chrono::hours(1));
    call.stop();  // drops the waiting call at once
    call.schedule(0ms);
    EXPECT_EQ(calls, 2);
}

TEST(DelayedCall, MayBeStoppedAndDestroyedFromInsideItsAction) {
    std::atomic<bool> done{false};
    std::unique_ptr<DelayedCall> call;
    call = std::make_unique<DelayedCall>([&] {
        call.reset();
        done = true;
    });
    call->schedule(0ms);
    EXPECT_TRUE(eventually([&] { return done.load(); }));
}

}  // namespace
