// The frame around the body of every class member that converts exceptions: a library exception
// becomes kx::Error with the member's name, its argument text and the exception's message and
// type; other standard exceptions pass unchanged; anything else becomes kx::Error "unknown
// exception" of type 0.
#pragma once

#include <string>
#include <tuple>
#include <utility>

#include "impl/ArgumentText.hpp"

namespace libkxsensor::api {

// Inside a catch handler: throws what the exception in flight becomes at the class interface.
[[noreturn]] void rethrowForClassInterface(const char* function, const std::string& args);

// `function` is the qualified member name ("kx::Device::getIntProperty"), `names` the recorded
// argument names and `args` their values; a member that records none gives "nullptr".
template <typename... Args>
class ClassCall {
public:
    ClassCall(const char* function, const char* names, const Args&... args)
        : function_(function), names_(names), args_(args...) {}

    template <typename Body>
    decltype(auto) run(Body&& body) const {
        try {
            return body();
        } catch (...) {
            rethrowForClassInterface(function_, text());
        }
    }

private:
    std::string text() const {
        if constexpr (sizeof...(Args) == 0) {
            return "nullptr";
        } else {
            return std::apply([this](const Args&... values) { return argumentText(names_, values...); }, args_);
        }
    }

    const char* function_;
    const char* names_;
    std::tuple<const Args&...> args_;
};

template <typename... Args>
ClassCall(const char*, const char*, const Args&...) -> ClassCall<Args...>;

}  // namespace libkxsensor::api
