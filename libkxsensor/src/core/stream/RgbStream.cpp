// The colour stream's log texts.
#include "core/stream/RgbStream.hpp"

namespace libkxsensor {

namespace {
// Gives the colour stream its own log wording on top of the behaviour it takes unchanged from
// IStream.
constexpr StreamLogTexts kRgbTexts{
    .initStart = "RgbStream::Init()  start  ",
    .initDone = "RgbStream::Init()  done   ",
    .deInitStart = "RgbStream::deInit()  start  ",
    .deInitDone = "RgbStream::deInit()  done  ",
    .startBegin = "RgbStream::start()  start   ",
    .startDone = "RgbStream::start()  done   ",
    .startFailed = "RgbStream::start failed! sensor has been destroyed",
    .stopBegin = "RgbStream::stop start",
    .stopDone = "RgbStream::stop done",
    .stopFailed = "RgbStream::stop failed! sensor has been destroyed",
};
}  // namespace

// Both by-value pointers are moved on to the base, which spares extra reference counting;
// kRgbTexts is static and so outlives the constructor call.
RgbStream::RgbStream(const std::shared_ptr<StreamProfile>& profile, std::weak_ptr<ISensor> sensor,
                     std::shared_ptr<BufferManager> pool)
    : IStream(profile, std::move(sensor), std::move(pool), kRgbTexts) {}

}  // namespace libkxsensor
