// An emulated camera's initial command state: version record, flash contents and defaults.
#include "kxemu/CommandState.hpp"

#include <algorithm>
#include <cstring>

#include "LittleEndian.hpp"

namespace kxemu {

namespace {

// Copies at most field - 1 characters, so a 16-byte field holds 15 and keeps a closing zero. That
// zero comes from the record, which must be zeroed beforehand.
void putText(std::vector<uint8_t>& record, size_t offset, size_t field, const std::string& text) {
    std::memcpy(record.data() + offset, text.data(), std::min(text.size(), field - 1));
}

}  // namespace

std::vector<uint8_t> versionRecord(const std::string& firmwareVersion, const std::string& serial,
                                   const std::string& deviceName, uint32_t flag) {
    std::vector<uint8_t> record(kVersionRecordSize, 0);
    putText(record, 0, 16, firmwareVersion);
    putText(record, 80, 16, serial);
    putU32(record.data() + 96, flag);
    putText(record, 100, 64, deviceName);
    return record;
}

// A linear congruential generator, so the same seed always gives the same bytes. The unsigned
// arithmetic wraps at 32 bits, and the top byte is used because the low bits of such a generator
// repeat after short periods.
std::vector<uint8_t> patternBytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed * 2654435761u + 12345;
    for (uint8_t& byte : bytes) {
        x = x * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(x >> 24);
    }
    return bytes;
}

std::vector<uint8_t> defaultFlash(const std::string& serial) {
    // Erased NOR flash reads as 0xFF, so areas not written below look erased.
    std::vector<uint8_t> flash(kFlashSize, 0xFF);
    const std::vector<uint8_t> config = patternBytes(kConfigBlockSize, 7);
    std::copy(config.begin(), config.end(), flash.begin() + kConfigBlockAddress);
    uint8_t* block = flash.data() + kConfigBlockAddress;
    // Clears bytes 48 to 71 of the pattern first. The serial then takes at most 48 to 58 and the
    // text below takes 60 to 69, so each is followed by a zero.
    std::fill_n(block + 48, 24, 0);
    std::memcpy(block + 48, serial.data(), std::min<size_t>(serial.size(), 11));
    std::memcpy(block + 60, "KX-PN-0001", 10);
    putU32(block + 144, 1);
    putU32(block + 148, 1200);
    for (uint32_t set = 0; set < kAlignSetCount; ++set) {
        // Each set has its own seed, so a set read from the wrong address shows up as different
        // bytes.
        const std::vector<uint8_t> align = patternBytes(kAlignSetSize, 100 + set);
        std::copy(align.begin(), align.end(), flash.begin() + kAlignBlockAddress + set * kAlignSetSize);
    }
    return flash;
}

CommandState defaultCommandState(const std::string& deviceName, const std::string& serial) {
    CommandState state;
    state.structuredData[kVersionRecordId] = versionRecord("1.0.0", serial, deviceName);
    // Property 7 starts at 5 with a default of 3, so a reader that mixes up the two values gets a
    // visibly wrong result.
    state.properties = {
        {0, PropertyValue{.current = 1, .min = 0, .max = 1, .step = 1, .def = 1}},   // flash write protection
        {3, PropertyValue{.current = 1, .min = 0, .max = 1, .step = 1, .def = 1}},   // emitter
        {7, PropertyValue{.current = 5, .min = 0, .max = 10, .step = 1, .def = 3}},  // flood level
        {14, PropertyValue{.current = 0, .min = 0, .max = 1, .step = 1, .def = 0}},  // depth mirror
    };
    state.structuredData[1002] = patternBytes(8, 1002);
    state.rawData[kReferenceImageId] = patternBytes(2016, kReferenceImageId);
    state.rawData[kDepthConfigId] = patternBytes(1001, kDepthConfigId);
    // The id is present but has no bytes, which is not the same as an id missing from the map.
    state.rawData[kEmptyRawDataId] = {};
    state.flash = defaultFlash(serial);
    return state;
}

}  // namespace kxemu
