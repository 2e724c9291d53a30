// The filter base: synchronous processing, the filter thread and its queue.

#include "pipeline/Filter/Filter.hpp"

#include <exception>
#include <utility>

#include <glog/logging.h>

#include "common/ThreadEnd.hpp"
#include "core/stream/Frame.hpp"

namespace libkxsensor {

namespace {

// The thread's wait for a frame; stop wakes it at once.
constexpr uint32_t kDequeueTimeoutMs = 100;
constexpr uint32_t kDropOldestTimeoutMs = 1;

// Clears the flag when the scope ends, also by an exception.
class ClearOnExit {
public:
    explicit ClearOnExit(std::atomic<bool>& flag) : flag_(flag) {}
    ~ClearOnExit() { flag_.store(false); }
    ClearOnExit(const ClearOnExit&) = delete;
    ClearOnExit& operator=(const ClearOnExit&) = delete;

private:
    std::atomic<bool>& flag_;
};

void logFailure(const char* what, const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        LOG(ERROR) << what << error.what();
    } catch (...) {
        LOG(ERROR) << what << "unknown exception";
    }
}

}  // namespace

Filter::~Filter() {
    // No frame is under way here (the thread holds the filter while it works on one); the
    // thread, if any, waits for a frame or is about to find the filter gone.
    stop();
}

void Filter::reset() {
    std::lock_guard work(workMutex_);
    resetState();
}

Frame* Filter::process(Frame* frame) {
    if (frame == nullptr) {
        LOG(ERROR) << "Filter: null frame refused!";
        return nullptr;
    }
    bool idle = false;
    if (!processing_.compare_exchange_strong(idle, true)) {
        LOG(ERROR) << "Filter is processing!";
        return nullptr;
    }
    ClearOnExit clear(processing_);
    std::lock_guard work(workMutex_);
    return processFunc(frame);
}

bool Filter::start() {
    std::weak_ptr<Filter> self = shared_from_this();
    std::lock_guard lifecycle(lifecycleMutex_);
    bool idle = false;
    if (!processing_.compare_exchange_strong(idle, true)) {
        LOG(ERROR) << "You can not start the processThread when filter is processing!";
        return false;
    }
    try {
        {
            std::lock_guard work(workMutex_);
            resetState();
        }
        queue_.flush();
        queue_.reopen();
        auto running = std::make_shared<std::atomic<bool>>(true);
        processThread_ = std::thread(&Filter::processThreadFunc, this, std::move(self), running);
        running_ = std::move(running);
    } catch (...) {
        processing_.store(false);
        throw;
    }
    started_ = true;
    return true;
}

void Filter::stop() {
    std::thread thread;
    {
        std::lock_guard lifecycle(lifecycleMutex_);
        if (!started_) {
            return;
        }
        started_ = false;
        running_->store(false);
        thread = std::move(processThread_);
    }
    // From here on pushFrame takes nothing: what waits in the queue is all there is.
    queue_.flush();
    joinOrLetGo(thread);  // stopped from its own callback, the loop ends when the callback returns
    processing_.store(false);
    onStop();
}

void Filter::pushFrame(Frame* frame) {
    if (frame == nullptr) {
        LOG(ERROR) << "Filter: null frame refused!";
        return;
    }
    std::lock_guard lifecycle(lifecycleMutex_);
    if (!started_) {
        LOG(ERROR) << "process thread have not started, drop this frameSet!";
        return;
    }
    if (queue_.size() >= kQueueCapacity) {
        Frame* oldest = nullptr;
        if (queue_.dequeue(oldest, kDropOldestTimeoutMs)) {
            oldest->release();
        }
        LOG(ERROR) << "Filter source frameset queue fulled, drop the oldest frameSet!";
    }
    frame->addRef();
    queue_.enqueue(frame);
}

void Filter::setCallback(std::function<void(Frame*)> callback) {
    auto installed = std::make_shared<const Callback>(std::move(callback));
    std::lock_guard lock(callbackMutex_);
    callback_ = std::move(installed);
}

void Filter::clearCallback() {
    std::lock_guard lock(callbackMutex_);
    callback_.reset();
}

void Filter::processThreadFunc(std::weak_ptr<Filter> self, std::shared_ptr<std::atomic<bool>> running) {
    // Touches the filter only while it holds it, or through the queue until stop has woken it:
    // once the filter is gone the loop sees running cleared.
    while (running->load()) {
        Frame* frame = nullptr;
        if (!queue_.dequeue(frame, kDequeueTimeoutMs)) {
            continue;
        }
        FrameReference<> input(frame);
        if (const std::shared_ptr<Filter> filter = self.lock()) {
            filter->handOn(std::move(input));
        }
    }
}

void Filter::handOn(FrameReference<> input) {
    try {
        FrameReference<> result;
        if (enable_.load()) {
            std::lock_guard work(workMutex_);
            result.reset(processFunc(input.get()));
        } else {
            input->addRef();
            result.reset(input.get());
        }
        if (result) {
            deliver(std::move(result));
        }
    } catch (...) {
        logFailure("Filter process failed: ", std::current_exception());
    }
}

void Filter::deliver(FrameReference<> result) {
    std::lock_guard lock(callbackMutex_);
    const std::shared_ptr<const Callback> callback = callback_;
    if (!callback || !*callback) {
        return;  // no taker: the result goes back
    }
    try {
        (*callback)(result.release());
    } catch (...) {
        logFailure("Filter callback failed: ", std::current_exception());
    }
}

}  // namespace libkxsensor
