#pragma once

// The depth stream, with run-length decoding, speckle filter and disparity conversion.

#include <memory>

#include "core/device/DepthProcessParam.hpp"
#include "core/stream/IStream.hpp"

namespace libkxsensor {

// The depth stream: run-length decoding, speckle filter and disparity-to-depth conversion,
// switched and tuned by the stream's own copy of the device's depth settings.
class DepthStream final : public IStream {
public:
    DepthStream(const std::shared_ptr<StreamProfile>& profile, std::weak_ptr<ISensor> sensor,
                std::shared_ptr<BufferManager> pool);

    // Copies the settings; the blocks read them from the next frame on.
    void setDisparityParam(const DepthProcessParam& param);
    DepthProcessParam getDisparityParam();

protected:
    // A new chain each time: the decoder, the speckle filter with limits for the profile's
    // width, the disparity conversion.
    std::shared_ptr<ProcessingManager> buildChain(const std::shared_ptr<ProcessingManager>& current) override;

private:
    DepthProcessParam param_{};  // under the chain lock; the blocks hold references to it
};

}  // namespace libkxsensor
