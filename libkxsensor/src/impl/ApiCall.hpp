// The one frame around the body of every flat function that takes an error address: whatever the
// body throws becomes an error record with the function's name and argument text, and the call
// returns its failure value.
#pragma once

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <kavrix/KavrixSDK.h>

#include "impl/ArgumentText.hpp"
#include "impl/ErrorRecord.hpp"

namespace libkxsensor::api {

// `function` is the exported name (__func__ of the flat function), `names` the argument-name text
// recorded on failure and `args` the values it names, in order; the text is built only on failure.
template <typename... Args>
class ApiCall {
public:
    ApiCall(const char* function, kx_error** error, const char* names, const Args&... args)
        : function_(function), error_(error), names_(names), args_(args...) {}

    template <typename Body, typename Result = std::invoke_result_t<Body&>>
    Result run(std::type_identity_t<Result> failure, Body&& body) const noexcept {
        try {
            return body();
        } catch (...) {
            fail();
            return failure;
        }
    }

    template <typename Body>
    void run(Body&& body) const noexcept {
        try {
            body();
        } catch (...) {
            fail();
        }
    }

private:
    void fail() const noexcept {
        std::string text;
        try {
            text = std::apply([this](const Args&... values) { return argumentText(names_, values...); }, args_);
        } catch (...) {
            // Without memory for the text the record still names the function.
        }
        translateApiException(function_, text, error_);
    }

    const char* function_;
    kx_error** error_;
    const char* names_;
    std::tuple<const Args&...> args_;
};

template <typename... Args>
ApiCall(const char*, kx_error**, const char*, const Args&...) -> ApiCall<Args...>;

}  // namespace libkxsensor::api
