/*
 * Cuts three texts and one flag word out of the fixed 164-byte version record by byte offset.
 */
#include "core/device/VersionRecord.hpp"

#include <algorithm>

#include "common/LittleEndian.hpp"

namespace libkxsensor {

namespace {

constexpr size_t kFirmwareVersionOffset = 0;
constexpr size_t kSerialNumberOffset = 80;
constexpr size_t kShortTextSize = 16;
constexpr size_t kFlagOffset = 96;
constexpr size_t kNameOffset = 100;
constexpr size_t kNameSize = 64;

// The range is not checked, so offset plus size must stay within the record: the name field ends
// at 100 + 64 = 164, exactly the last byte. A text that fills its field has no NUL; find then
// returns the field's end and the whole field is taken.
std::string fieldText(const VersionRecord& record, size_t offset, size_t size) {
    const auto begin = record.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto end = begin + static_cast<std::ptrdiff_t>(size);
    return std::string(begin, std::find(begin, end, uint8_t{0}));
}

}  // namespace

DeviceVersions versionsOf(const VersionRecord& record) {
    return DeviceVersions{.name = fieldText(record, kNameOffset, kNameSize),
                          .firmwareVersion = fieldText(record, kFirmwareVersionOffset, kShortTextSize),
                          .serialNumber = fieldText(record, kSerialNumberOffset, kShortTextSize)};
}

uint32_t versionRecordFlag(const VersionRecord& record) { return readU32(record.data() + kFlagOffset); }

}  // namespace libkxsensor
