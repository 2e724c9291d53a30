// The flat functions that drive a filter: in the call or on its thread, and the settings of each
// filter kind.
#include <kavrix/KavrixSDK.h>

#include "common/Types.hpp"
#include "core/stream/FrameReference.hpp"
#include "impl/ApiCall.hpp"
#include "impl/CallbackAdapters.hpp"
#include "impl/FlatHandles.hpp"
#include "pipeline/Filter/D2CFilter.hpp"
#include "pipeline/Filter/FormatConvertFilter.hpp"
#include "pipeline/Filter/PointCloudFilter.hpp"

using libkxsensor::D2CFilter;
using libkxsensor::FormatConvertFilter;
using libkxsensor::PointCloudFilter;
using libkxsensor::api::ApiCall;

namespace {

// The handle's filter as the kind a setter needs; a filter of another kind is refused.
template <class Kind>
Kind& filterOf(const kx_filter* handle, const char* refusal) {
    auto* kind = dynamic_cast<Kind*>(handle->filter.get());
    if (kind == nullptr) {
        throw libkxsensor::wrong_api_call_sequence_exception(refusal);
    }
    return *kind;
}

FormatConvertFilter& formatConvertFilterOf(const kx_filter* handle) {
    return filterOf<FormatConvertFilter>(handle, "It's not a format convert filter!");
}
PointCloudFilter& pointCloudFilterOf(const kx_filter* handle) {
    return filterOf<PointCloudFilter>(handle, "It's not a point cloud filter!");
}

}  // namespace

extern "C" {

kx_frame* kx_filter_process(kx_filter* filter, kx_frame* frame, kx_error** error) {
    return ApiCall(__func__, error, "filter, frame", filter, frame).run(nullptr, [&]() -> kx_frame* {
        libkxsensor::FrameReference<> result(filter->filter->process(frame->frame));
        if (!result) {
            return nullptr;
        }
        auto* handle = new kx_frame{result.get()};
        result.release();
        return handle;
    });
}

void kx_filter_push_frame(kx_filter* filter, kx_frame* frame, kx_error** error) {
    ApiCall(__func__, error, "filter, frame", filter, frame).run([&] { filter->filter->pushFrame(frame->frame); });
}

void kx_filter_set_callback(kx_filter* filter, kx_filter_callback callback, void* user_data, kx_error** error) {
    ApiCall(__func__, error, "filter, callback, user_data", filter, callback, user_data).run([&] {
        if (callback == nullptr) {
            filter->filter->clearCallback();
            return;
        }
        filter->filter->setCallback(libkxsensor::api::filterAdapter(callback, user_data));
    });
}

bool kx_filter_start(kx_filter* filter, kx_error** error) {
    return ApiCall(__func__, error, "filter", filter).run(false, [&] { return filter->filter->start(); });
}

void kx_filter_stop(kx_filter* filter, kx_error** error) {
    ApiCall(__func__, error, "filter", filter).run([&] { filter->filter->stop(); });
}

void kx_filter_reset(kx_filter* filter, kx_error** error) {
    ApiCall(__func__, error, "filter", filter).run([&] { filter->filter->reset(); });
}

void kx_format_convert_filter_set_format(kx_filter* filter, KXConvertFormat type, kx_error** error) {
    ApiCall(__func__, error, "filter, type", filter, type).run([&] {
        formatConvertFilterOf(filter).setFormat(static_cast<uint32_t>(type));
    });
}

void kx_pointcloud_filter_set_point_format(kx_filter* filter, kx_format type, kx_error** error) {
    ApiCall(__func__, error, "filter, type", filter, type).run([&] {
        pointCloudFilterOf(filter).setCreatePointFormat(static_cast<uint32_t>(type));
    });
}

void kx_pointcloud_filter_enable_aligned_mode(kx_filter* filter, bool status, kx_error** error) {
    ApiCall(__func__, error, "filter, status", filter, status).run([&] {
        pointCloudFilterOf(filter).enableAlignedMode(status);
    });
}

void kx_pointcloud_filter_set_camera_parameter(kx_filter* filter, CAMERA_PARA param, kx_error** error) {
    ApiCall(__func__, error, "filter, param", filter, &param).run([&] {
        pointCloudFilterOf(filter).setCameraPara(param);
    });
}

void kx_d2c_filter_set_camera_parameter(kx_filter* filter, CAMERA_PARA param, kx_error** error) {
    ApiCall(__func__, error, "filter, param", filter, &param).run([&] {
        filterOf<D2CFilter>(filter, "It's not a d2c filter!").setCameraPara(param);
    });
}

}  // extern "C"
