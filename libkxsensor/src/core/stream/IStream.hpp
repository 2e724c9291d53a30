#pragma once

// The per-stream worker of a video sensor, base of the stream classes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "core/sensor/ISensor.hpp"
#include "core/stream/FrameQueue.hpp"
#include "core/stream/StreamProfile.hpp"

namespace libkxsensor {

class BufferManager;
class Frame;
class ProcessingManager;

// The log lines of one stream class; a null text is not logged.
struct StreamLogTexts {
    const char* initStart;
    const char* initDone;
    const char* deInitStart;
    const char* deInitDone;
    const char* startBegin;
    const char* startDone;
    const char* startFailed;  // ERROR: the sensor is gone
    const char* stopBegin;
    const char* stopDone;
    const char* stopFailed;  // ERROR: the sensor is gone
};

// The worker of one video stream. The sensor pushes its frames into the stream's queue of 128;
// the worker thread (running from init to deInit) runs each through the stream's processing
// chain and hands the result to the callback given to start, on the worker thread. The
// callback owns the reference of each frame it gets.
//
// Once stop or deInit has returned, the callback is not called again (until the next start):
// they wait for a callback that is running, unless they are called from inside it. A stream
// may be let go from anywhere, its own callback included. Streams are made by their sensor's
// createStream and held by shared pointers.
class IStream : public std::enable_shared_from_this<IStream> {
public:
    static constexpr uint32_t kQueueCapacity = 128;

    virtual ~IStream();
    IStream(const IStream&) = delete;
    IStream& operator=(const IStream&) = delete;

    // Builds the processing chain, registers the stream's frame callback with the sensor and
    // starts the worker. A second init while the worker runs does nothing.
    virtual void init();
    // Stops the worker (frames still queued are released) and clears the chain.
    virtual void deInit();
    // Keeps the callback and user data, prepares the chain for the profile's format and starts
    // the sensor with the profile; the sensor's exceptions reach the caller, and a refused start
    // leaves the stream as it was. A started stream refuses with
    // wrong_api_call_sequence_exception before anything changes.
    virtual void start(FrameCallback callback, void* userData, std::shared_ptr<StreamProfile> profile);
    // Stops the sensor; frames still queued are released.
    virtual void stop();
    virtual bool isStarted() const { return started_.load(); }
    // The callback and user data of the last start; an empty callback before the first.
    std::pair<FrameCallback, void*> getFrameCallback();
    // Empty when the sensor is gone.
    virtual std::shared_ptr<ISensor> getSensor() const { return sensor_.lock(); }
    // Builds or returns the processing chain.
    std::shared_ptr<ProcessingManager> getProcessingManager();
    // Takes the frame's reference over; called on the sensor's delivery thread.
    virtual void pushFrame(Frame* frame);
    // Installs the stream's frame callback at the sensor.
    void registerFrameCallbackToDriver();

protected:
    // The profile must be a video profile (unsupported_operation_exception otherwise).
    IStream(const std::shared_ptr<StreamProfile>& profile, std::weak_ptr<ISensor> sensor,
            std::shared_ptr<BufferManager> pool, const StreamLogTexts& texts);

    const VideoStreamProfile& profile() const { return *profile_; }
    // With the chain lock held: the chain the stream runs from now on. The default keeps the
    // current chain (an empty one the first time).
    virtual std::shared_ptr<ProcessingManager> buildChain(const std::shared_ptr<ProcessingManager>& current);
    // Guards the chain and whatever its blocks read.
    std::mutex& chainMutex() { return chainMutex_; }

private:
    bool workerRunning();
    void stopWorker();
    // One turn after a frame was taken: the chain, then the callback. Owns the frame's reference.
    void handOn(Frame* frame);
    // With the chain lock held: the chain's result in a frame from the pool, with one
    // reference; the input itself, with a reference added, when the pool has none to give.
    Frame* processFrame(Frame& input);
    void deliver(Frame* frame);
    void releaseQueued();
    void logText(const char* text) const;

    const StreamLogTexts& texts_;
    const std::shared_ptr<VideoStreamProfile> profile_;
    const std::shared_ptr<BufferManager> pool_;
    const std::weak_ptr<ISensor> sensor_;
    FrameQueue queue_{kQueueCapacity};

    std::mutex chainMutex_;
    std::shared_ptr<ProcessingManager> processingManager_;

    struct Delivery {
        FrameCallback callback;
        void* userData = nullptr;
    };
    // Held while the callback runs; recursive so that the callback may start or stop its stream.
    std::recursive_mutex deliveryMutex_;
    std::shared_ptr<const Delivery> delivery_;  // replaced whole: a running callback stays valid
    bool delivering_ = false;                   // between start and stop
    bool starting_ = false;                     // a start is asking the sensor

    std::atomic<bool> started_{false};
    std::mutex workerMutex_;
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> running_;  // shared with the worker, which may outlive the stream
};

}  // namespace libkxsensor
