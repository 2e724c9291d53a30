// The records of a camera's inertial unit: its preset lists and its sensors' properties.
#include "kxemu/InertialUnitRecords.hpp"

#include "LittleEndian.hpp"

namespace kxemu {

namespace {

constexpr int32_t kHighestCode = 16;

}  // namespace

std::vector<uint8_t> presetListRecord(const std::vector<uint32_t>& codes) {
    std::vector<uint8_t> record;
    appendU32(record, static_cast<uint32_t>(codes.size()));
    for (const uint32_t code : codes) {
        appendU32(record, code);
    }
    return record;
}

void addInertialUnitRecords(CommandState& state) {
    state.structuredData[kAccelRateListId] = presetListRecord({5, 6});
    state.structuredData[kAccelRangeListId] = presetListRecord({3});
    state.structuredData[kGyroRateListId] = presetListRecord({5, 6});
    state.structuredData[kGyroRangeListId] = presetListRecord({6});
    for (uint32_t id = kFirstMotionProperty; id <= kLastMotionProperty; ++id) {
        const bool isSwitch = id < kFirstMotionProperty + 2;
        state.properties[id] = PropertyValue{.current = 0, .min = 0, .max = isSwitch ? 1 : kHighestCode};
    }
}

}  // namespace kxemu
