#pragma once

#include <exception>
#include <string>

namespace kxtest {

// The message of the exception the call raises; empty when it raises none.
template <typename Call>
std::string errorOf(Call&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace kxtest
