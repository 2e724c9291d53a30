// The video sensor double of the pipeline tests.
#include "FakeVideoSensor.hpp"

#include <stdexcept>

#include "core/stream/DepthFrame.hpp"
#include "core/stream/DepthStream.hpp"
#include "core/stream/IrStream.hpp"
#include "core/stream/RgbStream.hpp"
#include "core/stream/VideoFrame.hpp"

namespace kxtest {

using namespace libkxsensor;

namespace {

// Plays the part of a camera sensor whose frames come from the test: produce takes a frame from a
// pool, stamps it and delivers it on the calling thread. Each createStream adds a pool and produce
// draws on the newest, while older pools stay listed so that allFramesBack still accounts for
// frames lent from them. One mutex guards the pools, the scripted failure, the observer and the
// frame index, and is released before the observer or the frame callback runs.
constexpr uint32_t kFrameBytes = 64;

Frame* acquire(BufferManager& pool, uint32_t type) {
    switch (type) {
    case KX_FRAME_IR: return pool.acquireFrame<IRFrame>();
    case KX_FRAME_COLOR: return pool.acquireFrame<ColorFrame>();
    // Types other than IR and colour, the accelerometer's included, get a depth frame.
    default: return pool.acquireFrame<DepthFrame>();
    }
}

}  // namespace

FakeVideoSensor::FakeVideoSensor(uint32_t type, std::vector<std::shared_ptr<StreamProfile>> profiles,
                                 std::shared_ptr<StreamProfile> defaultProfile)
    : type_(type), profiles_(std::move(profiles)), defaultProfile_(std::move(defaultProfile)) {}

bool FakeVideoSensor::init() {
    ++inits_;
    return true;
}

void FakeVideoSensor::start(std::shared_ptr<StreamProfile> profile) {
    std::function<void(uint32_t)> observer;
    {
        std::lock_guard lock(mutex_);
        if (!startFailure_.empty()) {
            // The exchange empties the message as it throws, so the next start succeeds. The throw
            // comes before the base class start, which therefore never sees the failed attempt.
            throw std::runtime_error(std::exchange(startFailure_, {}));
        }
        // Copied under the lock and called after it, so an observer may call back into this sensor
        // without deadlocking.
        observer = startObserver_;
    }
    StubSensor::start(std::move(profile));
    if (observer) {
        observer(type_);
    }
}

void FakeVideoSensor::createStream(std::shared_ptr<StreamProfile> profile, std::shared_ptr<IStream>& stream) {
    std::shared_ptr<BufferManager> pool = BufferManager::create();
    pool->setFrameBufferSize(kFrameBytes);
    {
        std::lock_guard lock(mutex_);
        pools_.push_back(pool);
        streamMadeWith_ = profile;
    }
    // The sensor must already be owned by a shared_ptr, or shared_from_this throws. The stream is
    // given a weak pointer.
    const std::weak_ptr<ISensor> self = shared_from_this();
    switch (type_) {
    case KX_STREAM_IR: stream = std::make_shared<IrStream>(profile, self, pool); break;
    case KX_STREAM_COLOR: stream = std::make_shared<RgbStream>(profile, self, pool); break;
    default: stream = std::make_shared<DepthStream>(profile, self, pool); break;
    }
}

bool FakeVideoSensor::produce(uint64_t timeStamp, uint32_t fps) {
    // Tested before a frame is taken, so without a callback no frame leaves its pool.
    if (!hasCallback()) {
        return false;
    }
    Frame* frame = nullptr;
    {
        std::lock_guard lock(mutex_);
        frame = pools_.empty() ? nullptr : acquire(*pools_.back(), type_);
        if (frame == nullptr) {
            return false;
        }
        frame->setIndex(index_++);
    }
    // No release follows here: the reference travels with the frame to the callback.
    frame->addRef();
    frame->setTimeStamp(timeStamp);
    frame->setFps(fps);
    frame->setFormat(KX_FORMAT_Y16);
    deliver(frame);
    return true;
}

void FakeVideoSensor::failNextStart(const std::string& message) {
    std::lock_guard lock(mutex_);
    startFailure_ = message;
}

void FakeVideoSensor::onStart(std::function<void(uint32_t)> observer) {
    std::lock_guard lock(mutex_);
    startObserver_ = std::move(observer);
}

bool FakeVideoSensor::allFramesBack() const {
    std::lock_guard lock(mutex_);
    for (const auto& pool : pools_) {
        // A frame still in use makes the idle count fall short of the total. A sensor that made no
        // pool passes.
        if (pool->getIdleFrameCount() != pool->getFrameCount()) {
            return false;
        }
    }
    return true;
}

std::shared_ptr<StreamProfile> FakeVideoSensor::streamMadeWith() const {
    std::lock_guard lock(mutex_);
    return streamMadeWith_;
}

}  // namespace kxtest
