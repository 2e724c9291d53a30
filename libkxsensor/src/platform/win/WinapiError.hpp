#pragma once

// The error raised for a failed Windows call.

#include <stdexcept>
#include <string>

namespace libkxsensor::pal {

// A failed Windows call: the call's text, " Last Error: " and the system's message for the
// thread's last-error code, read when the error is made (so make it right after the call).
class winapi_error : public std::runtime_error {
public:
    explicit winapi_error(const std::string& call);
};

}  // namespace libkxsensor::pal
