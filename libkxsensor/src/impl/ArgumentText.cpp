/*
 * Splits the name text one name per call, so that "device, property_id" yields "device", then
 * "property_id", then empty names for any further values.
 */
#include "impl/ArgumentText.hpp"

namespace libkxsensor::api {

std::string_view ArgumentNames::next() {
    const size_t comma = rest_.find(',');
    const std::string_view name = rest_.substr(0, comma);
    if (comma == std::string_view::npos) {
        rest_ = {};
        return name;
    }
    rest_.remove_prefix(comma + 1);
    const size_t start = rest_.find_first_not_of(" \t\r\n");
    rest_.remove_prefix(start == std::string_view::npos ? rest_.size() : start);
    return name;
}

}  // namespace libkxsensor::api
