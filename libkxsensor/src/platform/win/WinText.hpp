#pragma once

// Text helpers of the Windows layer: UTF-16 to UTF-8, low-byte narrowing, splitting.

#include <string>
#include <string_view>
#include <vector>

#include "platform/winapi/base/WinTypes.hpp"

namespace libkxsensor::pal {

// UTF-16 to UTF-8; raises std::runtime_error when the system converts nothing (a null text).
std::string wcharToUtf8(const WCHAR* text);

// One character from the low byte of each UTF-16 unit: exact for ASCII text only.
std::string lowBytes(std::u16string_view text);

// Every piece between delimiters, empty ones included; an empty text gives one empty piece.
std::vector<std::string> splitString(std::string text, char delimiter);

}  // namespace libkxsensor::pal
