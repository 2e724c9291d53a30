#pragma once

// The device layer's compiled-in defaults: depth limits, speckle limits, the time-stamp switch.

#include <cstdint>

#include "platform/pal/TimestampDebug.hpp"

namespace libkxsensor {

// The device layer's compiled-in defaults, one holder per process, made on first use. It reads
// no file and nothing changes it.
class KXIniConfig {
public:
    static const KXIniConfig& getInstance();
    virtual ~KXIniConfig() = default;

    const int32_t defaultMaxDepth = 10000;  // depth limits of product ids without their own
    const int32_t defaultMinDepth = 0;
    const int32_t defaultMaxSpeckleSize = 960;
    const int32_t defaultMaxDiff = 16;
    const bool timestampDebug = pal::kTimestampDebug;  // log every raw UVC frame time stamp

private:
    KXIniConfig() = default;
};

}  // namespace libkxsensor
