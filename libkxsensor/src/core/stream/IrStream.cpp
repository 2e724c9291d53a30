// The IR stream's log texts.
#include "core/stream/IrStream.hpp"

namespace libkxsensor {

namespace {
// Supplies the texts that set the IR stream apart, everything else being left to IStream.
constexpr StreamLogTexts kIrTexts{
    .initStart = "IrStream::Init()  start  ",
    .initDone = "IrStream::Init()  done  ",
    .deInitStart = "IrStream::deInit()  start  ",
    .deInitDone = "IrStream::deInit()  done  ",
    .startBegin = "IrStream::start()  start  ",
    .startDone = "IrStream::start()  done   ",
    .startFailed = "IrStream::start failed! sensor has been destroyed",
    .stopBegin = "IrStream::stop() start  ",
    .stopDone = "IrStream::stop() done  ",
    .stopFailed = "IrStream::stop failed! sensor has been destroyed",
};
}  // namespace

// The sensor is held weakly, so the stream does not keep it alive; kIrTexts has static storage and
// stays valid for as long as any stream may use it.
IrStream::IrStream(const std::shared_ptr<StreamProfile>& profile, std::weak_ptr<ISensor> sensor,
                   std::shared_ptr<BufferManager> pool)
    : IStream(profile, std::move(sensor), std::move(pool), kIrTexts) {}

}  // namespace libkxsensor
