// The row of the unified property table for the index-th supported property of a device or a
// sensor.
#pragma once

#include <cstdint>
#include <stdexcept>

#include <kavrix/KXTypes.h>

#include "common/PropertyTable.hpp"

namespace libkxsensor::api {

// `owner` is a device or a sensor (getSupportedPropertyCount, getSupportedProperty). An index at
// or past the count raises std::runtime_error "index out of range!"; an id the table lacks gives
// a row with that id, no name and type 0.
template <class Owner>
KXGlobalUnifiedPropertyItem supportedPropertyAt(Owner& owner, uint32_t index) {
    if (index >= owner.getSupportedPropertyCount()) {
        throw std::runtime_error("index out of range!");
    }
    const auto id = static_cast<int32_t>(owner.getSupportedProperty(index));
    const auto row = unifiedPropertyTable.find(id);
    if (row == unifiedPropertyTable.end()) {
        return KXGlobalUnifiedPropertyItem{static_cast<KXGlobalUnifiedProperty>(id), "", KX_BOOL_PROPERTY};
    }
    return row->second;
}

}  // namespace libkxsensor::api
