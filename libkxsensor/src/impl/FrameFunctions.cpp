// The flat functions of frames: the fields of any frame, of video, motion and depth frames, and
// releasing frames and frame sets.
#include <cstring>

#include <kavrix/KavrixSDK.h>

#include "common/Types.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/VideoFrame.hpp"
#include "impl/ApiCall.hpp"
#include "impl/FlatHandles.hpp"

using libkxsensor::DepthFrame;
using libkxsensor::Frame;
using libkxsensor::api::ApiCall;

namespace {

const Frame& videoFrameOf(const kx_frame* handle) {
    if (!libkxsensor::VideoFrame::acceptsType(handle->frame->getType())) {
        throw libkxsensor::unsupported_operation_exception("It's not a video frame!");
    }
    return *handle->frame;
}

// x, y, z and the temperature of a motion frame of the type.
struct MotionValues {
    KXAccelValue value;
    float temperature;
};

MotionValues motionValuesOf(const kx_frame* handle, uint32_t type, const char* refusal) {
    const Frame& frame = *handle->frame;
    if (frame.getType() != type) {
        throw libkxsensor::unsupported_operation_exception(refusal);
    }
    MotionValues values;
    static_assert(sizeof values == 4 * sizeof(float));
    std::memcpy(&values, frame.getData(), sizeof values);
    return values;
}

MotionValues accelValuesOf(const kx_frame* handle) {
    return motionValuesOf(handle, KX_FRAME_ACCEL, "It's not a accel frame!");
}
MotionValues gyroValuesOf(const kx_frame* handle) {
    return motionValuesOf(handle, KX_FRAME_GYRO, "It's not a gyro frame!");
}

// The two names of each video field share this body; the record names the one called.
uint32_t videoField(const char* function, kx_frame* frame, kx_error** error, uint32_t (Frame::*field)() const) {
    return ApiCall(function, error, "frame", frame).run(0xFFFFFFFF, [&] { return (videoFrameOf(frame).*field)(); });
}

// The handle's reference goes; the handle is freed once the release returned.
void deleteFrameHandle(const char* function, const char* names, kx_frame* frame, kx_error** error) {
    ApiCall(function, error, names, frame).run([&] {
        if (frame != nullptr) {
            frame->frame->release();
            delete frame;
        }
    });
}

}  // namespace

extern "C" {

kx_frame_type kx_frame_get_type(kx_frame* frame, kx_error** error) {
    return ApiCall(__func__, error, "frame", frame).run(kx_frame_type{}, [&] {
        return static_cast<kx_frame_type>(frame->frame->getType());
    });
}

kx_format kx_frame_format(kx_frame* frame, kx_error** error) {
    return ApiCall(__func__, error, "frame", frame).run(KX_FORMAT_UNKNOWN, [&] {
        return static_cast<kx_format>(frame->frame->getFormat());
    });
}

uint64_t kx_frame_index(kx_frame* frame, kx_error** error) {
    return ApiCall(__func__, error, "frame", frame).run(UINT64_MAX, [&] { return uint64_t{frame->frame->getIndex()}; });
}

void* kx_frame_data(kx_frame* frame, kx_error** error) {
    return ApiCall(__func__, error, "frame", frame).run(nullptr, [&]() -> void* { return frame->frame->getData(); });
}

uint32_t kx_frame_data_size(kx_frame* frame, kx_error** error) {
    return ApiCall(__func__, error, "frame", frame).run(0xFFFFFFFF, [&] { return frame->frame->getDataSize(); });
}

uint64_t kx_frame_time_stamp(kx_frame* frame, kx_error** error) {
    return ApiCall(__func__, error, "frame", frame).run(UINT64_MAX, [&] { return frame->frame->getTimeStamp(); });
}

uint64_t kx_frame_system_time_stamp(kx_frame* frame, kx_error** error) {
    return ApiCall(__func__, error, "frame", frame).run(UINT64_MAX, [&] { return frame->frame->getSystemTimeStamp(); });
}

void* kx_frame_metadata(kx_frame* frame, kx_error** error) {
    return ApiCall(__func__, error, "frame", frame).run(nullptr, [&]() -> void* {
        return frame->frame->getMetadata();
    });
}

uint32_t kx_frame_metadata_size(kx_frame* frame, kx_error** error) {
    return ApiCall(__func__, error, "frame", frame).run(0xFFFFFFFF, [&] { return frame->frame->getMetadataSize(); });
}

uint64_t kx_imu_frame_time_stamp(kx_frame* frame, kx_error** error) {
    return ApiCall(__func__, error, "frame", frame).run(UINT64_MAX, [&] { return frame->frame->getTimeStamp(); });
}

uint32_t kx_frame_width(kx_frame* frame, kx_error** error) {
    return videoField(__func__, frame, error, &Frame::getWidth);
}

uint32_t kx_frame_height(kx_frame* frame, kx_error** error) {
    return videoField(__func__, frame, error, &Frame::getHeight);
}

uint32_t kx_video_frame_width(kx_frame* frame, kx_error** error) {
    return videoField(__func__, frame, error, &Frame::getWidth);
}

uint32_t kx_video_frame_height(kx_frame* frame, kx_error** error) {
    return videoField(__func__, frame, error, &Frame::getHeight);
}

KXAccelValue kx_accel_frame_value(kx_frame* frame, kx_error** error) {
    return ApiCall(__func__, error, "frame", frame).run(KXAccelValue{}, [&] { return accelValuesOf(frame).value; });
}

float kx_accel_frame_temperature(kx_frame* frame, kx_error** error) {
    return ApiCall(__func__, error, "frame", frame).run(0.0f, [&] { return accelValuesOf(frame).temperature; });
}

KXAccelValue kx_gyro_frame_value(kx_frame* frame, kx_error** error) {
    return ApiCall(__func__, error, "frame", frame).run(KXAccelValue{}, [&] { return gyroValuesOf(frame).value; });
}

float kx_gyro_frame_temperature(kx_frame* frame, kx_error** error) {
    return ApiCall(__func__, error, "frame", frame).run(0.0f, [&] { return gyroValuesOf(frame).temperature; });
}

float kx_depth_frame_get_value_scale(kx_frame* frame, kx_error** error) {
    return ApiCall(__func__, error, "frame", frame).run(-1.0f, [&] {
        return frame->frame->as<DepthFrame>()->getValueScale();
    });
}

void kx_delete_frame(kx_frame* frame, kx_error** error) { deleteFrameHandle(__func__, "frame", frame, error); }

// A set's last release releases its members.
void kx_delete_frame_set(kx_frame* frame_set, kx_error** error) {
    deleteFrameHandle(__func__, "frame_set", frame_set, error);
}

}  // extern "C"
