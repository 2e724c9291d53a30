// UTF-16 to UTF-8, low-byte narrowing and splitting of text.
#include "platform/win/WinText.hpp"

#include <stdexcept>

#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/base/StringApi.hpp"

namespace libkxsensor::pal {

namespace {

[[noreturn]] void conversionFailed() {
    throw std::runtime_error("WideCharToMultiByte(...) returned 0 and GetLastError() is " +
                             std::to_string(GetLastError()));
}

}  // namespace

std::string wcharToUtf8(const WCHAR* text) {
    // The length -1 makes the call count the terminating zero too, so a converted text gives at
    // least 1 and the subtraction below cannot wrap: "ab" gives 3 and a string of 2.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size == 0) {
        conversionFailed();
    }
    std::string result(static_cast<size_t>(size) - 1, ' ');
    // The terminating zero lands in the string's own terminator slot.
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr) == 0) {
        conversionFailed();
    }
    return result;
}

std::string lowBytes(std::u16string_view text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (WCHAR unit : text) {
        // The high byte is dropped, so U+0141 becomes 0x41, the letter A.
        narrow += static_cast<char>(unit & 0xFF);
    }
    return narrow;
}

std::vector<std::string> splitString(std::string text, char delimiter) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // With "a,,b" and a comma, start moves from 0 to 2 to 3, giving "a" and an empty piece; the
    // tail "b" is added after the loop.
    for (size_t found = text.find(delimiter); found != std::string::npos; found = text.find(delimiter, start)) {
        pieces.push_back(text.substr(start, found - start));
        start = found + 1;
    }
    // After a trailing delimiter start equals the text's length, for which substr returns an empty
    // piece instead of throwing.
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace libkxsensor::pal
