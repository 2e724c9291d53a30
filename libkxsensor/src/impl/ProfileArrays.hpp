// The arrays of stream-profile handles that the sensor and pipeline functions hand out.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <kavrix/KavrixSDK.h>

#include "core/stream/StreamProfile.hpp"

namespace libkxsensor::api {

// A new array with one new handle per profile, in order; the number goes to `count`. An empty
// list gives an array of no elements, which kx_delete_stream_profiles frees too.
kx_stream_profile** newProfileArray(const std::vector<std::shared_ptr<StreamProfile>>& profiles, uint32_t* count);

}  // namespace libkxsensor::api
