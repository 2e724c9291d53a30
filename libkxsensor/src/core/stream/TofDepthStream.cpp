// The time-of-flight depth stream's log texts (none for init and deInit).
#include "core/stream/TofDepthStream.hpp"

namespace libkxsensor {

namespace {
// Names the time-of-flight depth stream in start and stop messages, with the rest of its behaviour
// coming from IStream.
constexpr StreamLogTexts kTofDepthTexts{
    .initStart = nullptr,
    .initDone = nullptr,
    .deInitStart = nullptr,
    .deInitDone = nullptr,
    .startBegin = "TofDepthStream::start start",
    .startDone = "TofDepthStream::start done",
    .startFailed = "TofDepthStream::start failed! sensor has been destroyed",
    .stopBegin = "TofDepthStream::stop start",
    .stopDone = "TofDepthStream::stop done",
    .stopFailed = "TofDepthStream::stop failed! sensor has been destroyed",
};
}  // namespace

// The base receives a table whose four init and deInit entries are null, so code that logs them
// has to allow for a missing text.
TofDepthStream::TofDepthStream(const std::shared_ptr<StreamProfile>& profile, std::weak_ptr<ISensor> sensor,
                               std::shared_ptr<BufferManager> pool)
    : IStream(profile, std::move(sensor), std::move(pool), kTofDepthTexts) {}

}  // namespace libkxsensor
