#include "kxemu/CommandState.hpp"

#include <algorithm>
#include <cstring>

#include "LittleEndian.hpp"

namespace kxemu {

namespace {

void putText(std::vector<uint8_t>& record, size_t offset, size_t field, const std::string& text) {
    std::memcpy(record.data() + offset, text.data(), std::min(text.size(), field - 1));
}

}  // namespace

std::vector<uint8_t> versionRecord(const std::string& firmwareVersion, const std::string& serial,
                                   const std::string& deviceName, uint32_t flag) {
    std::vector<uint8_t> record(kVersionRecordSize, 0);
    putText(record, 0, 16, firmwareVersion);
    putText(record, 80, 16, serial);
    std::vector<uint8_t> flagBytes;
    appendU32(flagBytes, flag);
    std::copy(flagBytes.begin(), flagBytes.end(), record.begin() + 96);
    putText(record, 100, 64, deviceName);
    return record;
}

CommandState defaultCommandState(const std::string& deviceName, const std::string& serial) {
    CommandState state;
    state.structuredData[kVersionRecordId] = versionRecord("1.0.0", serial, deviceName);
    state.properties = {
        {0, PropertyValue{.current = 1, .min = 0, .max = 1, .step = 1, .def = 1}},   // flash write protection
        {3, PropertyValue{.current = 1, .min = 0, .max = 1, .step = 1, .def = 1}},   // emitter
        {7, PropertyValue{.current = 5, .min = 0, .max = 10, .step = 1, .def = 3}},  // flood level
        {14, PropertyValue{.current = 0, .min = 0, .max = 1, .step = 1, .def = 0}},  // depth mirror
    };
    return state;
}

}  // namespace kxemu
