// The point-cloud filter: the depth frame of a frame set as points, plain or coloured.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <kavrix/KXTypes.h>

#include "pipeline/Filter/Filter.hpp"

namespace libkxsensor {

class BufferManager;
class FrameSet;
class ImageProcessor;

// Adds a points frame to each frame set it is given and returns the set: three floats x, y, z
// per depth pixel (format 19), or six with r, g, b from the set's colour frame (format 20),
// in the depth frame's unit. Depth values outside 21 to 9999 give the point 0, 0, 0 (with
// colour 255, 255, 255). A set whose depth or colour frame is missing or does not fit, or
// camera parameters without a usable focal length, give no points frame, with a log line.
class PointCloudFilter : public Filter {
public:
    // No camera parameters yet: no points until setCameraPara.
    PointCloudFilter() = default;
    // A device's camera parameters; none when they could not be read, which is logged once.
    explicit PointCloudFilter(const std::optional<CAMERA_PARA>& cameraPara);

    // The setters raise std::runtime_error "Filter running" while the filter is processing.
    // Focal length, principal point and width of the depth and the colour camera; a width of 0
    // stands for 640.
    void setCameraPara(const CAMERA_PARA& cameraPara);
    // Projects with the colour camera's parameters instead of the depth camera's.
    void enableAlignedMode(bool enable);
    // KX_FORMAT_POINT or KX_FORMAT_RGB_POINT; any other is logged and ignored.
    void setCreatePointFormat(uint32_t format);

protected:
    // The input must be a frame set (unsupported_operation_exception otherwise). Colour and
    // depth frames of different sizes, or a colour format other than YUYV and I420, raise
    // std::runtime_error.
    Frame* processFunc(Frame* frame) override;
    void resetState() override;

private:
    struct Intrinsics {
        float cx = 0.0f;
        float cy = 0.0f;
        float fx = 0.0f;
        uint32_t referenceWidth = 640;
    };
    // Of one depth frame's width: the focal length's inverse and the principal point.
    struct Projection {
        float inverseFocal;
        float cx;
        float cy;
    };

    void throwIfRunning() const;
    void addPoints(FrameSet& set, bool coloured);
    // The set's colour frame when it fits the depth frame; null (logged) when there is none or
    // its data is short.
    const Frame* colourFrameFor(const FrameSet& set, const Frame& depth) const;
    // None (logged) when the parameters in use give no finite projection.
    std::optional<Projection> projectionFor(uint32_t width) const;
    // The colour frame's pixels as R, G, B bytes into rgb_.
    void convertColour(const Frame& colour);

    uint32_t pointFormat_ = KX_FORMAT_POINT;
    Intrinsics depth_;
    Intrinsics colour_;
    bool aligned_ = false;
    std::shared_ptr<BufferManager> xyzPool_;
    std::shared_ptr<BufferManager> xyzrgbPool_;
    std::shared_ptr<ImageProcessor> imageProcessor_;
    // The colour frame as RGB, kept between frames.
    std::vector<uint8_t> rgb_;
};

}  // namespace libkxsensor
