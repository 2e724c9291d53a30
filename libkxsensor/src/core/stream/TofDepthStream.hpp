#pragma once

// The time-of-flight depth stream.

#include <memory>

#include "core/stream/IStream.hpp"

namespace libkxsensor {

// The time-of-flight depth stream: frames pass through unchanged; init and deInit log nothing.
class TofDepthStream final : public IStream {
public:
    TofDepthStream(const std::shared_ptr<StreamProfile>& profile, std::weak_ptr<ISensor> sensor,
                   std::shared_ptr<BufferManager> pool);
};

}  // namespace libkxsensor
