// The depth value limit range (software data 3500) that the Quilo families keep: a minimum and
// a maximum, read and written as two 32-bit words.
#pragma once

#include <cstdint>

namespace libkxsensor {

inline constexpr uint32_t kDepthValueLimitRangeSize = 8;

struct DepthValueLimitRange {
    uint32_t min = 1;
    uint32_t max = 10000;

    // `size` is the buffer's capacity in and 8 out; a smaller buffer is refused.
    void copyTo(void* data, uint32_t* size) const;
    // Takes exactly 8 bytes; any other size is refused and the range stays.
    void assign(const void* data, uint32_t size);
};

// Logs "data size error: " with the id and raises invalid_value_exception.
[[noreturn]] void refuseDataSize(uint32_t id);

}  // namespace libkxsensor
