#pragma once

// The interface of one step of a stream's processing chain.

#include <cstdint>

namespace libkxsensor {

class Frame;

// One step of a stream's processing chain: reads one frame and writes its result into another.
// Every block sets its output's data size, so any combination of blocks hands on a whole image.
class IProcessingBlock {
public:
    virtual ~IProcessingBlock() = default;

    // Prepares for frames of this kx_format.
    virtual void init(uint32_t format) = 0;
    virtual void process(Frame* in, Frame* out) = 0;
    virtual bool isEnabled() = 0;
};

}  // namespace libkxsensor
