// The flat functions of frame sets: their slots and their members by type.
#include <kavrix/KavrixSDK.h>

#include "common/Types.hpp"
#include "core/stream/FrameSet.hpp"
#include "impl/ApiCall.hpp"
#include "impl/FlatHandles.hpp"

using libkxsensor::Frame;
using libkxsensor::FrameSet;
using libkxsensor::api::ApiCall;

namespace {

const FrameSet& frameSetOf(const kx_frame* handle) {
    const Frame& frame = *handle->frame;
    const auto* set = dynamic_cast<const FrameSet*>(&frame);
    if (frame.getType() != KX_FRAME_SET || set == nullptr) {
        throw libkxsensor::unsupported_operation_exception("It's not a frame set!");
    }
    return *set;
}

// A new handle with a reference of its own on the set's first live member of the type, or null.
kx_frame* member(const char* function, kx_frame* frameSet, kx_error** error, uint32_t type) {
    return ApiCall(function, error, "frame_set", frameSet).run(nullptr, [&]() -> kx_frame* {
        Frame* found = frameSetOf(frameSet).findFrame(type);
        if (found == nullptr) {
            return nullptr;
        }
        auto* handle = new kx_frame{found};
        found->addRef();
        return handle;
    });
}

}  // namespace

extern "C" {

uint32_t kx_frame_set_frame_count(kx_frame* frame_set, kx_error** error) {
    return ApiCall(__func__, error, "frame_set", frame_set).run(0xFFFFFFFF, [&] {
        return static_cast<uint32_t>(frameSetOf(frame_set).slots().size());
    });
}

kx_frame* kx_frame_set_color_frame(kx_frame* frame_set, kx_error** error) {
    return member(__func__, frame_set, error, KX_FRAME_COLOR);
}

kx_frame* kx_frame_set_depth_frame(kx_frame* frame_set, kx_error** error) {
    return member(__func__, frame_set, error, KX_FRAME_DEPTH);
}

kx_frame* kx_frame_set_ir_frame(kx_frame* frame_set, kx_error** error) {
    return member(__func__, frame_set, error, KX_FRAME_IR);
}

kx_frame* kx_frame_set_points_frame(kx_frame* frame_set, kx_error** error) {
    return member(__func__, frame_set, error, KX_FRAME_POINTS);
}

}  // extern "C"
