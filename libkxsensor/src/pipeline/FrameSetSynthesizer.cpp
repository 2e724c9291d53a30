// The synthesis thread, its collections and where the frame sets go.
#include "pipeline/FrameSetSynthesizer.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include <glog/logging.h>

#include "common/ThreadEnd.hpp"
#include "core/stream/FrameReference.hpp"

namespace libkxsensor {

namespace {

// Releases every frame left in the queue.
void drain(FrameQueue& queue) {
    // A timeout of 0 makes dequeue return at once, so the loop ends as soon as the queue is empty.
    // The reference a queued frame carries is given up here.
    Frame* frame = nullptr;
    while (queue.dequeue(frame, 0)) {
        frame->release();
    }
}

}  // namespace

std::shared_ptr<FrameSetSynthesizer> FrameSetSynthesizer::create() {
    return std::shared_ptr<FrameSetSynthesizer>(new FrameSetSynthesizer);
}

FrameSetSynthesizer::FrameSetSynthesizer() : pool_(makePool()) {
    // The scratch set uses a member array as its slot storage, sized like a pool buffer:
    // kSlotsPerSet pointers, 40 bytes where a pointer takes 8. It needs no pool, so it still works
    // when the pool is exhausted or gone.
    scratch_.setData(reinterpret_cast<uint8_t*>(scratchSlots_.data()));
    scratch_.setDataSize(sizeof(scratchSlots_));
}

FrameSetSynthesizer::~FrameSetSynthesizer() {
    if (pending_ != nullptr) {
        pending_->release();
    }
}

std::shared_ptr<BufferManager> FrameSetSynthesizer::makePool() {
    std::shared_ptr<BufferManager> pool = BufferManager::create();
    pool->setFrameBufferSize(kSlotsPerSet * sizeof(Frame*));
    return pool;
}

// Any type other than colour and depth lands in the IR queue, but newFrame() indexes by type - 1,
// so callers must pass 1 to 3.
FrameQueue& FrameSetSynthesizer::input(uint32_t type) {
    switch (type) {
    case KX_FRAME_COLOR: return colorInput_;
    case KX_FRAME_DEPTH: return depthInput_;
    default: return irInput_;
    }
}

bool FrameSetSynthesizer::anyNewFrame() const {
    return std::any_of(newFrames_.begin(), newFrames_.end(), [](bool set) { return set; });
}

bool FrameSetSynthesizer::isStarted(uint32_t type) const {
    return std::find(started_.begin(), started_.end(), type) != started_.end();
}

void FrameSetSynthesizer::handleFrame(uint32_t type, Frame* frame, const char* dropMessage) {
    FrameQueue& queue = input(type);
    if (queue.size() < kQueueCapacity) {
        queue.enqueue(frame);
    } else {
        LOG(ERROR) << dropMessage;
        frame->release();
    }
    {
        // The flag goes up after the frame is queued, so a thread that sees it finds the frame. It
        // goes up after a drop too, since a full queue still needs collecting.
        std::lock_guard lock(wakeMutex_);
        newFrame(type) = true;
    }
    woken_.notify_all();
}

void FrameSetSynthesizer::open(std::vector<uint32_t> startedTypes, FrameSetCallback callback, void* userData) {
    std::shared_ptr<const Delivery> delivery;
    if (callback) {
        delivery = std::make_shared<const Delivery>(Delivery{std::move(callback), userData});
    }
    std::lock_guard lock(synthesisMutex_);
    if (!pool_) {
        pool_ = makePool();
    }
    started_ = std::move(startedTypes);
    bothSeen_ = false;
    delivery_ = std::move(delivery);
    // deInit() closes the output queue, so a new run has to reopen it before waitForFrame can
    // receive sets again.
    output_.reopen();
}

void FrameSetSynthesizer::start(std::vector<uint32_t> startedTypes, FrameSetCallback callback, void* userData) {
    open(std::move(startedTypes), std::move(callback), userData);
    // Each run gets its own flag. A thread let go by a stop inside the callback keeps seeing its
    // own false value, even after a restart has put a new flag in running_.
    auto running = std::make_shared<std::atomic<bool>>(true);
    std::lock_guard lock(wakeMutex_);
    running_ = running;
    worker_ = std::thread([self = shared_from_this(), running] { self->run(running); });
}

void FrameSetSynthesizer::run(const std::shared_ptr<std::atomic<bool>>& running) {
    while (true) {
        {
            std::unique_lock lock(wakeMutex_);
            woken_.wait(lock, [&] { return !running->load() || anyNewFrame(); });
        }
        // Stopping wins over waiting frames: they are left in the queues for stop() to release.
        if (!running->load()) {
            return;
        }
        // An exception leaving a thread function would terminate the process, so a failed
        // collection is logged and the loop goes on.
        try {
            collect();
        } catch (const std::exception& error) {
            LOG(ERROR) << "Frame set synthesis failed: " << error.what();
        }
    }
}

void FrameSetSynthesizer::collect() {
    std::lock_guard lock(synthesisMutex_);
    // A set whose rule was not met stays pending and is used again by the next collection, so the
    // pool is asked for a new one only after a delivery or a failed attempt.
    if (pending_ == nullptr) {
        takePendingSet();
    }
    for (const uint32_t type : {uint32_t{KX_FRAME_COLOR}, uint32_t{KX_FRAME_DEPTH}, uint32_t{KX_FRAME_IR}}) {
        if (isStarted(type)) {
            take(type);
        }
    }
    // Without a set the rule still runs, on the scratch set, so the caches keep moving while the
    // application holds too many sets.
    if (pending_ == nullptr) {
        scratch_.addRef();
        const FrameReference<FrameSet> dropped(&scratch_);  // what it gathers goes back
        applyRule(scratch_);
        return;
    }
    // pending_ is cleared before the callback runs. Otherwise a stop() from inside it would
    // release a set whose reference already belongs to the callee.
    if (applyRule(*pending_)) {
        deliver(std::exchange(pending_, nullptr));  // last: the callback may end the run
    }
}

bool FrameSetSynthesizer::applyRule(FrameSet& set) {
    return frameSync_ ? caches_.match(set, started_, bothSeen_) : caches_.compose(set, started_);
}

void FrameSetSynthesizer::takePendingSet() {
    FrameSet* set = pool_ ? pool_->acquireFrame<FrameSet>() : nullptr;
    if (set == nullptr) {
        LOG(ERROR) << "no valid synthesis frameSet allocated, frameSetBufferManager_ is fulled, please release "
                      "frameset in time";
        return;
    }
    // This is the reference that deliver() hands on, or that stop() or the destructor releases if
    // the set is not delivered.
    set->addRef();
    set->setType(KX_FRAME_SET);
    pending_ = set;
}

void FrameSetSynthesizer::take(uint32_t type) {
    FrameQueue& queue = input(type);
    Frame* frame = nullptr;
    // One wake-up serves all started types, so this queue may well be empty; the short wait gives
    // a companion frame a chance to arrive.
    if (queue.dequeue(frame, kCollectTimeoutMs)) {
        caches_.add(type, frame);
    } else if (type == KX_FRAME_DEPTH) {
        LOG(WARNING) << "Pipeline::Depth Frame is nullptr ";
    } else if (type == KX_FRAME_IR) {
        LOG(ERROR) << "ir Frame is nullptr ";
    }
    // Frames still waiting keep the flag, so that the thread comes back for them.
    std::lock_guard wake(wakeMutex_);
    // With three depth frames queued, one is taken, two remain and the flag stays true, so run()
    // does not sleep. Reading the size under wakeMutex_ loses no frame: a handler that queues one
    // later sets the flag afterwards.
    newFrame(type) = queue.size() > 0;
}

void FrameSetSynthesizer::deliver(FrameSet* set) {
    // The local copy keeps the callback object alive while it runs, even if it calls stop() or
    // start(), which reset or replace delivery_.
    const std::shared_ptr<const Delivery> delivery = delivery_;
    if (delivery) {
        try {
            delivery->callback(delivery->userData, set);
        } catch (const std::exception& error) {
            LOG(ERROR) << "Frame set callback failed: " << error.what();
        } catch (...) {
            LOG(ERROR) << "Frame set callback failed";
        }
        return;
    }
    // When ten sets already wait, the newest is dropped and the older ones are kept.
    if (output_.size() >= kQueueCapacity) {
        set->release();
        return;
    }
    output_.enqueue(set);
}

void FrameSetSynthesizer::stop() {
    {
        std::lock_guard lock(synthesisMutex_);  // waits for a collection under way
        // A collection that slips in before the run flag falls finds no callback and puts its set
        // in the output queue, which is drained below.
        delivery_.reset();
    }
    std::thread worker;
    {
        std::lock_guard lock(wakeMutex_);
        if (running_) {
            running_->store(false);
            running_.reset();
        }
        // The thread is moved to a local so that it can be joined without wakeMutex_, which it
        // needs in order to wake and leave. synthesisMutex_ is free of this function's lock as
        // well, since a last collection may need it.
        worker = std::move(worker_);
        newFrames_ = {};
    }
    woken_.notify_all();
    joinOrLetGo(worker);  // inside the callback the thread ends once it returns
    std::lock_guard lock(synthesisMutex_);
    caches_.releaseAll();
    if (pending_ != nullptr) {
        std::exchange(pending_, nullptr)->release();
    }
    started_.clear();
    bothSeen_ = false;
    for (FrameQueue* queue : {&colorInput_, &depthInput_, &irInput_, &output_}) {
        drain(*queue);
    }
}

void FrameSetSynthesizer::deInit() {
    output_.flush();
    std::lock_guard lock(synthesisMutex_);
    pool_.reset();
}

FrameSet* FrameSetSynthesizer::waitForFrame(uint32_t timeoutMs) {
    Frame* set = nullptr;
    if (output_.dequeue(set, timeoutMs)) {
        // The cast holds because deliver() is what fills this queue, and it puts in frame sets.
        return static_cast<FrameSet*>(set);
    }
    LOG(ERROR) << "waitForFrame timeout= " << timeoutMs;
    return nullptr;
}

}  // namespace libkxsensor
