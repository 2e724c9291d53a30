// Texts that a flat function needs (paths, names) must be given: NULL fails the call.
#pragma once

#include <string>

#include "common/Types.hpp"

namespace libkxsensor::api {

inline std::string requiredText(const char* text, const char* what) {
    if (text == nullptr) {
        throw invalid_value_exception(std::string(what) + " is NULL!");
    }
    return text;
}

}  // namespace libkxsensor::api
