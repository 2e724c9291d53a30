#pragma once

#include <string>
#include <vector>

#include "platform/winapi/base/WinTypes.hpp"

namespace libkxsensor::pal {

// UTF-16 to UTF-8; raises std::runtime_error when the system converts nothing (a null text).
std::string wcharToUtf8(const WCHAR* text);

// Every piece between delimiters, empty ones included; an empty text gives one empty piece.
std::vector<std::string> splitString(std::string text, char delimiter);

}  // namespace libkxsensor::pal
