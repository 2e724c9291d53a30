// The software depth-processing defaults of the time-of-flight and Bellwick families.
#pragma once

#include "core/device/DepthProcessParam.hpp"

namespace libkxsensor {

// Soft filter off, maximum difference 60, maximum speckle size 480, filter type 1, everything
// else 0; the run-length switch keeps the value it had.
inline void resetTofDepthProcessParam(DepthProcessParam& param) {
    const bool rleDecode = param.rleDecode;
    param = DepthProcessParam{};
    param.maxDiff = 60;
    param.maxSpeckleSize = 480;
    param.softFilterType = 1;
    param.rleDecode = rleDecode;
}

}  // namespace libkxsensor
