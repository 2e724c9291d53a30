// The common base of the frame filters: synchronous processing and the filter thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/stream/FrameQueue.hpp"
#include "core/stream/FrameReference.hpp"
#include "pipeline/Filter/IFilter.hpp"

namespace libkxsensor {

// A filter works on one frame at a time, either in process on the caller's thread or on its
// own thread, which takes the frames pushed into its queue of 10 and hands each result to the
// callback. The two never overlap: process is refused while the thread runs or another
// process is under way, and start while a process is under way.
//
// Filters are held by shared pointers (start raises std::bad_weak_ptr otherwise): the thread
// holds its filter only while it works on a frame, so that a filter may be let go anywhere,
// its own callback included.
//
// Lock order: the callback mutex (held while the callback runs), then the lifecycle mutex,
// then the work mutex (held while the derived filter's work or reset runs).
class Filter : public IFilter, public std::enable_shared_from_this<Filter> {
public:
    static constexpr uint32_t kQueueCapacity = 10;

    ~Filter() override;
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // Drops the working state; waits for a frame under way.
    void reset() override;
    Frame* process(Frame* frame) override;
    bool start() override;
    // Once stop has returned no frame pushed before it is left unreleased. Called from the
    // filter's own callback it returns without waiting for that callback.
    void stop() override;
    void pushFrame(Frame* frame) override;
    // The callback runs on the filter's thread; setCallback and clearCallback wait for a call
    // under way, unless they are made from inside it. Results with no callback to take them go
    // back to their pool.
    void setCallback(std::function<void(Frame*)> callback) override;
    void clearCallback() override;
    void setEnable(bool enable) override { enable_.store(enable); }
    bool isEnable() const override { return enable_.load(); }
    bool isProcessing() const override { return processing_.load(); }

protected:
    Filter() = default;

    // The filter's work on one frame: the result with one reference for the caller, or null.
    // Runs with the work mutex held.
    virtual Frame* processFunc(Frame* frame) = 0;
    // Drops the filter's working state. Runs with the work mutex held.
    virtual void resetState() = 0;
    // Runs at the end of every stop.
    virtual void onStop() {}

    // Guards what processFunc and resetState work on; setters of that state take it too.
    std::mutex& workMutex() { return workMutex_; }

private:
    using Callback = std::function<void(Frame*)>;

    void processThreadFunc(std::weak_ptr<Filter> self, std::shared_ptr<std::atomic<bool>> running);
    // One frame of the filter's thread; the input's reference goes.
    void handOn(FrameReference<> input);
    void deliver(FrameReference<> result);

    FrameQueue queue_{kQueueCapacity};

    std::recursive_mutex callbackMutex_;
    std::shared_ptr<const Callback> callback_;  // replaced whole: a call under way keeps its own

    std::mutex lifecycleMutex_;
    std::thread processThread_;
    std::shared_ptr<std::atomic<bool>> running_;  // shared with the thread, which may outlive the filter
    bool started_ = false;

    std::mutex workMutex_;
    std::atomic<bool> processing_{false};
    std::atomic<bool> enable_{true};
};

}  // namespace libkxsensor
