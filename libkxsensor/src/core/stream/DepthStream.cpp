// The depth stream: its settings and the processing chain built for each start.
#include "core/stream/DepthStream.hpp"

#include "core/stream/processing/DepthProcessingChain.hpp"

namespace libkxsensor {

namespace {

constexpr StreamLogTexts kDepthTexts{
    .initStart = "DepthStream::init()  start  ",
    .initDone = "DepthStream::init()  done  ",
    .deInitStart = "DepthStream::deInit()  start  ",
    .deInitDone = "DepthStream::deInit()  done  ",
    .startBegin = "DepthStream::start()  start  ",
    .startDone = "DepthStream::start()  done   ",
    .startFailed = "DepthStream::start() failed! sensor has been destroyed!",
    .stopBegin = "DepthStream::stop() start  ",
    .stopDone = "DepthStream::stop() done   ",
    .stopFailed = "DepthStream::stop() failed! sensor has been destroyed!",
};

constexpr int32_t kMaxDiff = 4;

// Largest speckle the filter removes, by image width; 0: the device's value stays.
int32_t maxSpeckleSizeFor(uint32_t width) {
    switch (width) {
    case 160: return 30;
    case 320: return 120;
    case 640: return 480;
    case 1280: return 1920;
    default: return 0;
    }
}

}  // namespace

DepthStream::DepthStream(const std::shared_ptr<StreamProfile>& profile, std::weak_ptr<ISensor> sensor,
                         std::shared_ptr<BufferManager> pool)
    : IStream(profile, std::move(sensor), std::move(pool), kDepthTexts) {}

void DepthStream::setDisparityParam(const DepthProcessParam& param) {
    std::lock_guard lock(chainMutex());
    param_ = param;
}

DepthProcessParam DepthStream::getDisparityParam() {
    std::lock_guard lock(chainMutex());
    return param_;
}

std::shared_ptr<ProcessingManager> DepthStream::buildChain(const std::shared_ptr<ProcessingManager>& /*current*/) {
    param_.maxDiff = kMaxDiff;
    if (const int32_t speckle = maxSpeckleSizeFor(profile().getWidth()); speckle != 0) {
        param_.maxSpeckleSize = speckle;
    }
    return makeDepthProcessingChain(param_);
}

}  // namespace libkxsensor
