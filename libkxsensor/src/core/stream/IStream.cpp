// The stream worker: its thread, queue, processing chain and the hand-over to the callback.
#include "core/stream/IStream.hpp"

#include <cstdint>
#include <utility>

#include <glog/logging.h>

#include "common/Types.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/FrameReference.hpp"
#include "core/stream/VideoFrame.hpp"
#include "core/stream/processing/ProcessingManager.hpp"

namespace libkxsensor {

namespace {

constexpr uint32_t kWaitForever = UINT32_MAX;
constexpr const char* kTurnFailed = "Stream process and invoke FrameCallback from lowLevel API abnormal***";

// A frame of the class the type names, so that typed views of the result work.
Frame* acquireLike(BufferManager& pool, uint32_t type) {
    switch (type) {
    case KX_FRAME_IR: return pool.acquireFrame<IRFrame>();
    case KX_FRAME_COLOR: return pool.acquireFrame<ColorFrame>();
    case KX_FRAME_DEPTH: return pool.acquireFrame<DepthFrame>();
    default: return pool.acquireFrame<Frame>();
    }
}

}  // namespace

IStream::IStream(const std::shared_ptr<StreamProfile>& profile, std::weak_ptr<ISensor> sensor,
                 std::shared_ptr<BufferManager> pool, const StreamLogTexts& texts)
    : texts_(texts), profile_(profile->as<VideoStreamProfile>()), pool_(std::move(pool)), sensor_(std::move(sensor)) {}

IStream::~IStream() {
    // The worker holds the stream only while it hands a frame on, so from here on it runs
    // nothing of the stream: it waits for a frame or the flush.
    if (workerRunning()) {
        IStream::deInit();
    }
}

bool IStream::workerRunning() {
    std::lock_guard lock(workerMutex_);
    return running_ && running_->load();
}

void IStream::logText(const char* text) const {
    if (text != nullptr) {
        LOG(INFO) << text;
    }
}

void IStream::init() {
    if (workerRunning()) {
        return;
    }
    const std::weak_ptr<IStream> weak = shared_from_this();  // std::bad_weak_ptr unless shared
    logText(texts_.initStart);
    getProcessingManager();
    registerFrameCallbackToDriver();
    queue_.reopen();
    auto running = std::make_shared<std::atomic<bool>>(true);
    {
        std::lock_guard lock(workerMutex_);
        running_ = running;
        // The stream is held only while a frame is handed on, so that letting it go elsewhere
        // ends it; when that hold is the last, the stream ends on this thread and the loop, which
        // touches nothing of it afterwards, sees it stopped.
        worker_ = std::thread([this, weak, running] {
            while (running->load()) {
                Frame* frame = nullptr;
                if (!queue_.dequeue(frame, kWaitForever)) {
                    continue;
                }
                const std::shared_ptr<IStream> self = weak.lock();
                if (!self) {
                    frame->release();
                    return;
                }
                self->handOn(frame);
            }
        });
    }
    logText(texts_.initDone);
}

void IStream::stopWorker() {
    std::thread worker;
    {
        std::lock_guard lock(workerMutex_);
        if (!running_) {
            return;
        }
        running_->store(false);
        worker = std::move(worker_);
    }
    queue_.flush();
    if (!worker.joinable()) {
        return;
    }
    if (worker.get_id() == std::this_thread::get_id()) {
        worker.detach();  // ended from its own callback: the loop ends when the callback returns
        return;
    }
    worker.join();
    // A dequeue the worker made after the first flush opened the queue to entries again.
    queue_.flush();
}

void IStream::deInit() {
    logText(texts_.deInitStart);
    stopWorker();
    {
        std::lock_guard lock(chainMutex_);
        if (processingManager_) {
            processingManager_->clear();
        }
    }
    logText(texts_.deInitDone);
}

void IStream::start(FrameCallback callback, void* userData, std::shared_ptr<StreamProfile> profile) {
    logText(texts_.startBegin);
    auto delivery = std::make_shared<const Delivery>(Delivery{std::move(callback), userData});
    std::shared_ptr<const Delivery> previous;
    {
        std::lock_guard lock(deliveryMutex_);
        // A running stream keeps its callback and chain; its sensor would refuse the start too.
        if (started_ || starting_) {
            throw wrong_api_call_sequence_exception("Device is already streaming!");
        }
        starting_ = true;
        previous = std::exchange(delivery_, std::move(delivery));
        delivering_ = true;
    }
    if (profile) {
        std::lock_guard lock(chainMutex_);
        if (processingManager_) {
            processingManager_->initAll(profile->getFormat());
        }
    }
    const std::shared_ptr<ISensor> sensor = sensor_.lock();
    if (!sensor) {
        LOG(ERROR) << texts_.startFailed;
        std::lock_guard lock(deliveryMutex_);
        starting_ = false;
        return;
    }
    try {
        sensor->start(profile);
    } catch (...) {
        std::lock_guard lock(deliveryMutex_);
        delivery_ = std::move(previous);
        delivering_ = false;
        starting_ = false;
        throw;
    }
    {
        std::lock_guard lock(deliveryMutex_);
        started_ = true;
        starting_ = false;
    }
    logText(texts_.startDone);
}

std::pair<FrameCallback, void*> IStream::getFrameCallback() {
    std::lock_guard lock(deliveryMutex_);
    if (!delivery_) {
        return {};
    }
    return {delivery_->callback, delivery_->userData};
}

void IStream::stop() {
    logText(texts_.stopBegin);
    {
        std::lock_guard lock(deliveryMutex_);  // waits for a callback that is running
        delivering_ = false;
    }
    const std::shared_ptr<ISensor> sensor = sensor_.lock();
    if (sensor) {
        sensor->stop();
        started_ = false;
        logText(texts_.stopDone);
    } else {
        LOG(ERROR) << texts_.stopFailed;
    }
    releaseQueued();
}

void IStream::releaseQueued() {
    Frame* frame = nullptr;
    while (queue_.dequeue(frame, 0)) {
        frame->release();
    }
}

void IStream::pushFrame(Frame* frame) { queue_.enqueue(frame); }

void IStream::registerFrameCallbackToDriver() {
    const std::shared_ptr<ISensor> sensor = sensor_.lock();
    if (!sensor) {
        LOG(ERROR) << "registerFrameCallbackToDriver failed! sensor has been destroyed";
        return;
    }
    const std::weak_ptr<IStream> weak = weak_from_this();
    sensor->setFrameCallback(
        [weak](void* /*stream*/, Frame* frame) {
            if (frame == nullptr) {
                return;
            }
            if (const std::shared_ptr<IStream> stream = weak.lock()) {
                stream->pushFrame(frame);
            } else {
                frame->release();
            }
        },
        this);
}

std::shared_ptr<ProcessingManager> IStream::getProcessingManager() {
    std::lock_guard lock(chainMutex_);
    processingManager_ = buildChain(processingManager_);
    return processingManager_;
}

std::shared_ptr<ProcessingManager> IStream::buildChain(const std::shared_ptr<ProcessingManager>& current) {
    return current ? current : std::make_shared<ProcessingManager>();
}

void IStream::handOn(Frame* input) {
    FrameReference<> frame(input);
    try {
        {
            std::lock_guard lock(chainMutex_);
            if (processingManager_ && processingManager_->enabledCount() > 0) {
                frame.reset(processFrame(*frame));  // the input's reference goes
            }
        }
        deliver(frame.release());
    } catch (const libkxsensor_exception& error) {
        LOG(ERROR) << kTurnFailed << error.what() << "***Type=" << error.get_exception_type();
    } catch (const std::exception& error) {
        LOG(ERROR) << kTurnFailed << error.what();
    }
}

Frame* IStream::processFrame(Frame& input) {
    Frame* output = acquireLike(*pool_, input.getType());
    if (output == nullptr) {
        LOG(ERROR) << "bufferManager_ fulled! This frame will not be processed!";
        input.addRef();
        return &input;
    }
    output->addRef();
    FrameReference<> result(output);
    output->copyInfo(input);
    processingManager_->process(&input, output);
    return result.release();
}

void IStream::deliver(Frame* handed) {
    FrameReference<> frame(handed);
    std::lock_guard lock(deliveryMutex_);
    if (!delivering_ || !delivery_ || !delivery_->callback) {
        return;  // stopped: the frame goes back
    }
    const std::shared_ptr<const Delivery> delivery = delivery_;
    delivery->callback(delivery->userData, frame.release());
}

}  // namespace libkxsensor
