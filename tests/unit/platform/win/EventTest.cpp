// The platform's events: waits, resets, other threads, and events that were never made.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Event.hpp"

namespace libkxsensor::pal {
namespace {

using namespace std::chrono_literals;

// Exercises set, reset and wait of the platform's events, with timeouts in milliseconds. Despite
// the name manual_reset_event, a successful wait clears the signal, so a second wait times out and
// one set releases one of two waiters. An event_base holding a null event must report failure from
// every operation.
TEST(Event, WaitConsumesTheSignal) {
    manual_reset_event event;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.wait(0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);

    EXPECT_TRUE(event.set());
    EXPECT_TRUE(event.wait(0));
    EXPECT_FALSE(event.wait(20));
}

TEST(Event, ResetClearsASignalNoWaitConsumed) {
    manual_reset_event event;
    ASSERT_TRUE(event.set());
    // Without this reset the wait below would succeed, as a signal stays until it is consumed or
    // cleared.
    EXPECT_TRUE(event.reset());
    EXPECT_FALSE(event.wait(0));
    EXPECT_TRUE(event.reset());  // clearing a clear event succeeds too
}

TEST(Event, ASetFromAnotherThreadReleasesOneWaiter) {
    manual_reset_event event;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&] {
            // The waiter that misses the signal gives up after a second, so both joins return.
            if (event.wait(1000)) {
                ++released;
            }
        });
    }
    // Lets both threads reach their wait. A late one does no harm, since the signal stays set
    // until some wait consumes it.
    std::this_thread::sleep_for(50ms);
    event.set();
    for (std::thread& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(released, 1);
}

// An event whose creation failed.
class MissingEvent : public event_base {
public:
    MissingEvent() : event_base(nullptr) {}
};

TEST(Event, WithoutAnEventEveryOperationFails) {
    MissingEvent event;
    EXPECT_FALSE(event.set());
    EXPECT_FALSE(event.wait(0));
    EXPECT_FALSE(event.reset());
}

}  // namespace
}  // namespace libkxsensor::pal
