// An entry of a list that the public interfaces address by index.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace libkxsensor::api {

// An index at or past the end raises std::runtime_error "index out of range!".
template <class T>
const std::shared_ptr<T>& entryAt(const std::vector<std::shared_ptr<T>>& list, uint32_t index) {
    if (index >= list.size()) {
        throw std::runtime_error("index out of range!");
    }
    return list[index];
}

}  // namespace libkxsensor::api
