// What kind of exception reached the public boundary, with its message and type code. Shared by
// the flat functions and the class interface, which turn the kinds into errors differently.
#pragma once

#include <cstdint>
#include <string>

namespace libkxsensor::api {

enum class ExceptionKind {
    Library,   // a libkxsensor_exception: its message and its own type
    Standard,  // any other standard exception: its message, type 9
    Other      // anything else: no message, type 9
};

struct ClassifiedException {
    ExceptionKind kind = ExceptionKind::Other;
    std::string message;
    uint32_t type = 0;
};

// The exception in flight; call it only inside a catch handler.
ClassifiedException classifyCurrentException();

}  // namespace libkxsensor::api
