// What the device and the sensor property functions share: every type travels as one 32-bit
// value, a range as five of them, and supported ids are read by index from the property table.
#pragma once

#include <bit>
#include <cstdint>
#include <stdexcept>

#include <kavrix/KXTypes.h>

#include "common/PropertyTable.hpp"

namespace libkxsensor::api {

inline KXFloatPropertyRange floatRangeOf(const KXIntPropertyRange& range) {
    return KXFloatPropertyRange{std::bit_cast<float>(range.cur), std::bit_cast<float>(range.max),
                                std::bit_cast<float>(range.min), std::bit_cast<float>(range.step),
                                std::bit_cast<float>(range.def)};
}

// Only the current and the default value come from the range; the others are fixed.
inline KXBoolPropertyRange boolRangeOf(const KXIntPropertyRange& range) {
    return KXBoolPropertyRange{range.cur != 0, true, false, true, range.def != 0};
}

// The table's row of the index-th supported id; `owner` has getSupportedPropertyCount and
// getSupportedProperty (a device or a sensor).
template <class Owner>
KXGlobalUnifiedPropertyItem supportedPropertyAt(Owner& owner, uint32_t index) {
    if (index >= owner.getSupportedPropertyCount()) {
        throw std::runtime_error("index out of range!");
    }
    // Every id a device or sensor reports is in the table.
    return unifiedPropertyTable.at(static_cast<int32_t>(owner.getSupportedProperty(index)));
}

}  // namespace libkxsensor::api
