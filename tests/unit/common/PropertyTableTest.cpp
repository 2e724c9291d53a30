// The unified property table: rows, order, names and types.
#include <map>

#include <gtest/gtest.h>

#include "common/PropertyTable.hpp"

namespace libkxsensor {
namespace {

// The table is an ordered map, so its first and last keys are the lowest and highest id. The four
// counts add up to 181, the number of rows, which leaves no room for a row of any other type. A
// new property therefore changes the total and one of the counts.
TEST(PropertyTable, HoldsAllRowsInIdOrderWithTheirTypes) {
    ASSERT_EQ(unifiedPropertyTable.size(), 181u);
    EXPECT_EQ(unifiedPropertyTable.begin()->first, 0);
    EXPECT_EQ(unifiedPropertyTable.rbegin()->first, 5503);
    std::map<KXPropertyType, int> perType;
    for (const auto& [id, item] : unifiedPropertyTable) {
        // The id is stored twice, as the key and inside the item, and the two must agree.
        EXPECT_EQ(id, item.id);
        ++perType[item.type];
    }
    EXPECT_EQ(perType[KX_BOOL_PROPERTY], 56);
    EXPECT_EQ(perType[KX_INT_PROPERTY], 47);
    EXPECT_EQ(perType[KX_FLOAT_PROPERTY], 11);
    EXPECT_EQ(perType[KX_STRUCT_PROPERTY], 67);
}

// A sample across the types, with names compared as text. The QP2300 row is the odd one: its name
// ends in _INT but its type is KX_BOOL_PROPERTY.
TEST(PropertyTable, NamesEqualTheirIdentifiers) {
    struct Row {
        KXGlobalUnifiedProperty id;
        const char* name;
        KXPropertyType type;
    };
    const Row rows[] = {
        {KX_DEVICE_PROPERTY_FLASH_WRITE_PROTECTION_BOOL, "KX_DEVICE_PROPERTY_FLASH_WRITE_PROTECTION_BOOL",
         KX_BOOL_PROPERTY},
        {KX_DEVICE_PROPERTY_LASER_CURRENT_FLOAT, "KX_DEVICE_PROPERTY_LASER_CURRENT_FLOAT", KX_FLOAT_PROPERTY},
        {KX_DEVICE_PROPERTY_CALIBRATION_MODE_BOOL, "KX_DEVICE_PROPERTY_CALIBRATION_MODE_BOOL", KX_BOOL_PROPERTY},
        {KX_DATA_TYPE_DEVICE_TIME, "KX_DATA_TYPE_DEVICE_TIME", KX_STRUCT_PROPERTY},
        {KX_SENSOR_PROPERTY_EXPOSURE_INT, "KX_SENSOR_PROPERTY_EXPOSURE_INT", KX_INT_PROPERTY},
        {KX_SDK_DATA_DEPTH_VALUE_LIMIT_RANGE, "KX_SDK_DATA_DEPTH_VALUE_LIMIT_RANGE", KX_STRUCT_PROPERTY},
        {KX_RAW_DATA_ALIGN_CALIB_FLASH_FILE, "KX_RAW_DATA_ALIGN_CALIB_FLASH_FILE", KX_STRUCT_PROPERTY},
        {KX_DEVICE_DEBUG_QP2300_START_TIME_INT, "KX_DEVICE_DEBUG_QP2300_START_TIME_INT", KX_BOOL_PROPERTY},
        {KX_DEVICE_DEBUG_RECORD_DEPTH_DATA, "KX_DEVICE_DEBUG_RECORD_DEPTH_DATA", KX_STRUCT_PROPERTY},
    };
    for (const Row& row : rows) {
        // at() throws for a missing id, which ends the test as a failure instead of reading a row
        // that is not there.
        const KXGlobalUnifiedPropertyItem& item = unifiedPropertyTable.at(row.id);
        EXPECT_STREQ(item.name, row.name);
        EXPECT_EQ(item.type, row.type) << row.name;
    }
}

TEST(PropertyTable, TypeFollowsTheNameSuffixExceptForOneRow) {
    for (const auto& [id, item] : unifiedPropertyTable) {
        const std::string name = item.name;
        auto endsWith = [&name](const std::string& suffix) {
            // The length is compared first because the subtraction is unsigned and would wrap
            // around for a name shorter than the suffix.
            return name.size() >= suffix.size() &&
                   name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        };
        // Names with none of the three suffixes, such as KX_DATA_TYPE_DEVICE_TIME, keep this
        // default.
        KXPropertyType expected = KX_STRUCT_PROPERTY;
        // Id 5002 is tested before the suffix _INT; in the reverse order its name would make the
        // expected type KX_INT_PROPERTY.
        if (endsWith("_BOOL") || id == 5002) {
            expected = KX_BOOL_PROPERTY;
        } else if (endsWith("_INT")) {
            expected = KX_INT_PROPERTY;
        } else if (endsWith("_FLOAT")) {
            expected = KX_FLOAT_PROPERTY;
        }
        EXPECT_EQ(item.type, expected) << name;
    }
}

// All these ids but the last lie between the lowest and the highest key, so a row added there by
// mistake would not show in the range check of the first test. 6000 lies beyond the last key,
// 5503.
TEST(PropertyTable, GapsHaveNoRow) {
    for (int32_t id : {46, 64, 85, 1029, 1030, 1040, 2007, 2016, 3007, 3501, 4024, 5003, 6000}) {
        EXPECT_EQ(unifiedPropertyTable.count(id), 0u) << id;
    }
}

}  // namespace
}  // namespace libkxsensor
