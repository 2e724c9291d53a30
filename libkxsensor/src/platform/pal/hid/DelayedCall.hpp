// Runs an action once, on a thread of its own, when a pause has passed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace libkxsensor::pal {

// The thread starts with the first schedule and ends with stop() or the destructor. The action
// runs without the object's lock, so it may take locks that are held around schedule().
class DelayedCall {
public:
    explicit DelayedCall(std::function<void()> action);
    ~DelayedCall();
    DelayedCall(const DelayedCall&) = delete;
    DelayedCall& operator=(const DelayedCall&) = delete;

    // The action runs once `pause` from now; a call still waiting is moved to that time.
    // Nothing happens once stopped.
    void schedule(std::chrono::milliseconds pause);
    // Drops a waiting call and ends the thread, after an action that is running; from inside the
    // action the thread is let go instead.
    void stop();

private:
    // Shared with the thread, which may outlive the object when the action stops it.
    struct State {
        std::function<void()> action;
        std::mutex mutex;
        std::condition_variable wake;
        std::optional<std::chrono::steady_clock::time_point> due;
        bool stopping = false;
    };

    static void run(const std::shared_ptr<State>& state);

    const std::shared_ptr<State> state_;
    std::thread thread_;  // guarded by the state's mutex
};

}  // namespace libkxsensor::pal
