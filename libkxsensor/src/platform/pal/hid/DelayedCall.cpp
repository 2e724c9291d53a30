// An action run once on a thread of its own when a pause has passed; rescheduled or stopped.
#include "platform/pal/hid/DelayedCall.hpp"

#include <exception>

#include <glog/logging.h>

#include "common/ThreadEnd.hpp"

namespace libkxsensor::pal {

DelayedCall::DelayedCall(std::function<void()> action) : state_(std::make_shared<State>()) {
    state_->action = std::move(action);
}

DelayedCall::~DelayedCall() { stop(); }

void DelayedCall::schedule(std::chrono::milliseconds pause) {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) {
        return;
    }
    state_->due = std::chrono::steady_clock::now() + pause;
    if (!thread_.joinable()) {
        thread_ = std::thread(&DelayedCall::run, state_);
    }
    state_->wake.notify_all();
}

void DelayedCall::stop() {
    std::thread thread;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->due.reset();
        state_->wake.notify_all();
        thread.swap(thread_);
    }
    joinOrLetGo(thread);  // on its own thread it ends once the action returns
}

void DelayedCall::run(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    while (!state->stopping) {
        if (!state->due) {
            state->wake.wait(lock);
            continue;
        }
        // A schedule or a stop wakes the wait, and the loop looks again.
        if (const auto due = *state->due; std::chrono::steady_clock::now() < due) {
            state->wake.wait_until(lock, due);
            continue;
        }
        state->due.reset();
        lock.unlock();
        try {
            state->action();
        } catch (const std::exception& error) {
            LOG(ERROR) << "delayed call failed: " << error.what();
        } catch (...) {
            LOG(ERROR) << "delayed call failed";
        }
        lock.lock();
    }
}

}  // namespace libkxsensor::pal
