// Progress callbacks handed to a transfer are always callable: an empty one does nothing.
#pragma once

#include <utility>

namespace libkxsensor::api {

template <class Function>
Function callableOrNothing(Function function) {
    if (!function) {
        function = [](auto&&...) {};
    }
    return function;
}

}  // namespace libkxsensor::api
