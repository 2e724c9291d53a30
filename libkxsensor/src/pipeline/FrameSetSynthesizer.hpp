// The synthesis side of a pipeline: its input queues, the thread that makes frame sets of their
// frames, and where the sets go.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/stream/BufferManager.hpp"
#include "core/stream/FrameQueue.hpp"
#include "core/stream/FrameSet.hpp"
#include "pipeline/SynthesisCaches.hpp"

namespace libkxsensor {

// Where finished frame sets go: (user data, set). The set carries one reference that belongs to
// the callee.
using FrameSetCallback = std::function<void(void* userData, FrameSet* set)>;

// The frame handlers queue each stream's frames (10 at most per stream); the synthesis thread,
// woken by them, moves the frames into its caches one collection at a time, makes a set by the
// composition or the sync rule and hands it to the callback, or, without one, to the output
// queue that waitForFrame reads (10 sets at most; a set finding it full is released).
//
// Lock order: synthesisMutex_ (held for a collection, the callback included; recursive, so that
// the callback may stop or restart the run), then wakeMutex_ (the new-frame flags and the run),
// then the queues' own. The handlers take wakeMutex_ alone, so a callback that stops the streams
// never waits for a handler that waits for the callback. The thread holds the synthesizer, which
// therefore outlives a pipeline let go from inside the callback. Held by shared pointers.
class FrameSetSynthesizer : public std::enable_shared_from_this<FrameSetSynthesizer> {
public:
    static constexpr uint32_t kQueueCapacity = 10;
    static constexpr uint32_t kSlotsPerSet = 5;
    static constexpr uint32_t kCollectTimeoutMs = 1;

    static std::shared_ptr<FrameSetSynthesizer> create();
    ~FrameSetSynthesizer();
    FrameSetSynthesizer(const FrameSetSynthesizer&) = delete;
    FrameSetSynthesizer& operator=(const FrameSetSynthesizer&) = delete;

    // A frame handler, on a stream's worker: takes the frame's reference and queues it for the
    // thread, or releases it with `dropMessage` when 10 frames of its type wait.
    void handleFrame(uint32_t type, Frame* frame, const char* dropMessage);

    // Readies a run over the stream types started, in start order; without a callback the sets
    // go to the output queue. Collections are then driven by collect(), or by the thread start()
    // adds. Precondition: no run is under way.
    void open(std::vector<uint32_t> startedTypes, FrameSetCallback callback, void* userData);
    void start(std::vector<uint32_t> startedTypes, FrameSetCallback callback, void* userData);
    // One collection: one frame of each started type from its queue (waiting at most 1 ms for
    // each) into the caches, then the rule, then delivery.
    void collect();
    // Ends the run: once it returns the callback is not called again. The thread is joined; from
    // inside the callback it is let go instead and ends when the callback returns. Cached,
    // queued and pending frames and frame sets are released.
    void stop();
    // Closes the output queue and lets the frame-set pool go (sets still out keep it alive); the
    // next run makes a new one.
    void deInit();

    // A set from the output queue, with its reference, or null after timeoutMs (0: no wait).
    FrameSet* waitForFrame(uint32_t timeoutMs);

    void setFrameSync(bool on) { frameSync_ = on; }
    bool isFrameSyncEnabled() const { return frameSync_; }

private:
    struct Delivery {
        FrameSetCallback callback;
        void* userData = nullptr;
    };

    FrameSetSynthesizer();
    static std::shared_ptr<BufferManager> makePool();

    FrameQueue& input(uint32_t type);
    bool& newFrame(uint32_t type) { return newFrames_[type - 1]; }
    bool anyNewFrame() const;
    bool isStarted(uint32_t type) const;
    void run(const std::shared_ptr<std::atomic<bool>>& running);
    // Under synthesisMutex_.
    void takePendingSet();
    void take(uint32_t type);
    // True when the set got its frames.
    bool applyRule(FrameSet& set);
    void deliver(FrameSet* set);

    FrameQueue colorInput_{kQueueCapacity};
    FrameQueue depthInput_{kQueueCapacity};
    FrameQueue irInput_{kQueueCapacity};
    FrameQueue output_{kQueueCapacity};

    std::recursive_mutex synthesisMutex_;
    std::shared_ptr<BufferManager> pool_;
    std::shared_ptr<const Delivery> delivery_;  // replaced whole: a running callback stays valid
    std::vector<uint32_t> started_;
    bool bothSeen_ = false;
    SynthesisCaches caches_;
    FrameSet* pending_ = nullptr;  // taken from the pool, not yet delivered
    // Stands in for a set when the pool has none: what it gathers is dropped.
    FrameSet scratch_;
    std::array<Frame*, kSlotsPerSet> scratchSlots_{};

    std::mutex wakeMutex_;
    std::condition_variable woken_;
    std::array<bool, 3> newFrames_{};             // by frame type - 1
    std::shared_ptr<std::atomic<bool>> running_;  // of the run under way, shared with its thread
    std::thread worker_;

    std::atomic<bool> frameSync_{false};
};

}  // namespace libkxsensor
