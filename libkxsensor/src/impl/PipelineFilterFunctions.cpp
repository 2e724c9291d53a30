// The flat functions that make and free filters; only the point-cloud filter takes something of
// the pipeline: its device's camera parameters.
#include <exception>
#include <memory>
#include <optional>

#include <kavrix/KavrixSDK.h>

#include "impl/ApiCall.hpp"
#include "impl/FlatHandles.hpp"
#include "pipeline/Filter/D2CFilter.hpp"
#include "pipeline/Filter/FormatConvertFilter.hpp"
#include "pipeline/Filter/PointCloudFilter.hpp"

using libkxsensor::api::ApiCall;

namespace {

// The device's camera-parameter block; none when it cannot be read whole.
std::optional<CAMERA_PARA> cameraParametersOf(libkxsensor::IDevice& device) {
    CAMERA_PARA parameters{};
    uint32_t size = sizeof parameters;
    try {
        device.getStructuredData(KX_DATA_TYPE_CAMERA_PARA, &parameters, &size);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (size != sizeof parameters) {
        return std::nullopt;
    }
    return parameters;
}

template <class Kind>
kx_filter* newFilter(const char* function, kx_pipeline* pipeline, kx_error** error) {
    return ApiCall(function, error, "pipeline", pipeline).run(nullptr, [] {
        return new kx_filter{std::make_shared<Kind>()};
    });
}

void deleteFilter(const char* function, kx_pipeline* pipeline, kx_filter* filter, kx_error** error) {
    ApiCall(function, error, "pipeline, filter", pipeline, filter).run([&] { delete filter; });
}

}  // namespace

extern "C" {

kx_filter* kx_pipeline_create_d2c_filter(kx_pipeline* pipeline, kx_error** error) {
    return newFilter<libkxsensor::D2CFilter>(__func__, pipeline, error);
}

kx_filter* kx_pipeline_create_format_convert_filter(kx_pipeline* pipeline, kx_error** error) {
    return newFilter<libkxsensor::FormatConvertFilter>(__func__, pipeline, error);
}

kx_filter* kx_pipeline_create_pointcloud_filter(kx_pipeline* pipeline, kx_error** error) {
    return ApiCall(__func__, error, "pipeline", pipeline).run(nullptr, [&] {
        // Parameters that cannot be read are logged by the filter, which then makes no points.
        auto filter = std::make_shared<libkxsensor::PointCloudFilter>(cameraParametersOf(*pipeline->device));
        filter->enableAlignedMode(false);
        return new kx_filter{std::move(filter)};
    });
}

void kx_pipeline_delete_d2c_filter(kx_pipeline* pipeline, kx_filter* filter, kx_error** error) {
    deleteFilter(__func__, pipeline, filter, error);
}

void kx_pipeline_delete_format_convert_filter(kx_pipeline* pipeline, kx_filter* filter, kx_error** error) {
    deleteFilter(__func__, pipeline, filter, error);
}

void kx_pipeline_delete_pointcloud_filter(kx_pipeline* pipeline, kx_filter* filter, kx_error** error) {
    deleteFilter(__func__, pipeline, filter, error);
}

}  // extern "C"
