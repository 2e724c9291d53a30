// A property's range as the device or sensor reports it (five 32-bit words) in the typed forms
// of the public interfaces.
#pragma once

#include <bit>

#include <kavrix/KXTypes.h>

namespace libkxsensor::api {

inline KXFloatPropertyRange floatRange(const KXIntPropertyRange& range) {
    return KXFloatPropertyRange{std::bit_cast<float>(range.cur), std::bit_cast<float>(range.max),
                                std::bit_cast<float>(range.min), std::bit_cast<float>(range.step),
                                std::bit_cast<float>(range.def)};
}

// Only the current and the default value come from the device.
inline KXBoolPropertyRange boolRange(const KXIntPropertyRange& range) {
    return KXBoolPropertyRange{range.cur != 0, true, false, true, range.def != 0};
}

}  // namespace libkxsensor::api
