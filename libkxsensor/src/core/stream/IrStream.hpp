#pragma once

// The IR stream.

#include <memory>

#include "core/stream/IStream.hpp"

namespace libkxsensor {

// The IR stream: frames pass through unchanged.
class IrStream final : public IStream {
public:
    IrStream(const std::shared_ptr<StreamProfile>& profile, std::weak_ptr<ISensor> sensor,
             std::shared_ptr<BufferManager> pool);
};

}  // namespace libkxsensor
