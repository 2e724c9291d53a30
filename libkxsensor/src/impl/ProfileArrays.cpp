// Making the arrays of stream-profile handles, all of them or none.
#include "impl/ProfileArrays.hpp"

#include "impl/FlatHandles.hpp"

namespace libkxsensor::api {

// Builds a plain array of profile handles in two phases. Everything that can throw is allocated
// first under smart pointers; then release() moves ownership across without failing. A failed
// allocation therefore frees all handles and leaves the count unwritten.
kx_stream_profile** newProfileArray(const std::vector<std::shared_ptr<StreamProfile>>& profiles, uint32_t* count) {
    std::vector<std::unique_ptr<kx_stream_profile>> handles;
    handles.reserve(profiles.size());
    for (const std::shared_ptr<StreamProfile>& profile : profiles) {
        handles.push_back(std::make_unique<kx_stream_profile>(kx_stream_profile{profile}));
    }
    auto array = std::make_unique<kx_stream_profile*[]>(handles.size());
    for (size_t i = 0; i < handles.size(); ++i) {
        array[i] = handles[i].release();
    }
    *count = static_cast<uint32_t>(handles.size());
    return array.release();
}

}  // namespace libkxsensor::api
