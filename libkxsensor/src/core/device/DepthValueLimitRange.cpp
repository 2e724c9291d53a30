#include "core/device/DepthValueLimitRange.hpp"

#include <cstring>
#include <string>

#include <glog/logging.h>

#include "common/Types.hpp"

namespace libkxsensor {

void refuseDataSize(uint32_t id) {
    LOG(ERROR) << "data size error: " << id;
    throw invalid_value_exception("data size error:" + std::to_string(id));
}

void DepthValueLimitRange::copyTo(void* data, uint32_t* size) const {
    if (*size < kDepthValueLimitRangeSize) {
        refuseDataSize(KX_SDK_DATA_DEPTH_VALUE_LIMIT_RANGE);
    }
    const uint32_t words[2] = {min, max};
    std::memcpy(data, words, sizeof words);
    *size = kDepthValueLimitRangeSize;
}

void DepthValueLimitRange::assign(const void* data, uint32_t size) {
    if (size != kDepthValueLimitRangeSize) {
        refuseDataSize(KX_SDK_DATA_DEPTH_VALUE_LIMIT_RANGE);
    }
    uint32_t words[2];
    std::memcpy(words, data, sizeof words);
    min = words[0];
    max = words[1];
}

}  // namespace libkxsensor
