// UTF-8 and wide text: decoding never fails, and what it gives encodes and decodes unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/PathUtils.hpp"

using namespace libkxsensor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::wstring wide = utf8ToWide(text);
    const std::string encoded = wideToUtf8(wide);
    if (utf8ToWide(encoded) != wide || wide.size() > text.size()) {
        __builtin_trap();
    }
    // Wide text of any values (four bytes per character) encodes without failing.
    std::wstring raw(size / sizeof(wchar_t), L'\0');
    for (size_t i = 0; i < raw.size(); ++i) {
        uint32_t value = 0;
        for (size_t b = 0; b < sizeof value; ++b) {
            value |= uint32_t{data[i * sizeof value + b]} << (8 * b);
        }
        raw[i] = static_cast<wchar_t>(value);
    }
    if (utf8ToWide(wideToUtf8(raw)).size() != raw.size()) {
        __builtin_trap();
    }
    return 0;
}
