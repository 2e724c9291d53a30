#pragma once

// The colour stream.

#include <memory>

#include "core/stream/IStream.hpp"

namespace libkxsensor {

// The colour stream: frames pass through unchanged.
class RgbStream final : public IStream {
public:
    RgbStream(const std::shared_ptr<StreamProfile>& profile, std::weak_ptr<ISensor> sensor,
              std::shared_ptr<BufferManager> pool);
};

}  // namespace libkxsensor
