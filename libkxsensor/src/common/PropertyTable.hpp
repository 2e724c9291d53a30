#pragma once

// The unified property table: every property and data identifier with its name and type.

#include <cstdint>
#include <map>

#include <kavrix/KXTypes.h>

namespace libkxsensor {

// Every known property and data identifier with its name and value type, in id order.
extern const std::map<int32_t, KXGlobalUnifiedPropertyItem> unifiedPropertyTable;

}  // namespace libkxsensor
