// The point-cloud filter: projection of depth pixels, colour, and the points frame in its set.

#include "pipeline/Filter/PointCloudFilter.hpp"

#include <cmath>
#include <stdexcept>

#include <glog/logging.h>

#include "core/sensor/SixteenBitSamples.hpp"
#include "core/stream/FrameReference.hpp"
#include "core/stream/FrameSet.hpp"
#include "core/stream/ImageProcessor.hpp"
#include "core/stream/PointsFrame.hpp"
#include "pipeline/Filter/ImageLayout.hpp"
#include "pipeline/Filter/OutputPool.hpp"

namespace libkxsensor {

namespace {

constexpr uint16_t kMinDepth = 21;
constexpr uint16_t kMaxDepth = 9999;
constexpr float kInvalidPointColour = 255.0f;
constexpr uint64_t kXyzPointBytes = 3 * sizeof(float);
constexpr uint64_t kXyzrgbPointBytes = 6 * sizeof(float);

// One point per depth pixel, row after row; rgb holds three bytes per pixel when coloured.
// Selects rather than branches: depth images mix valid and invalid pixels without a pattern.
template <bool kColoured>
void writePoints(const uint16_t* depth, const uint8_t* rgb, uint32_t width, uint32_t height, float inverseFocal,
                 float cx, float cy, float* out) {
    for (uint32_t v = 0; v < height; ++v) {
        const float rowFactor = (static_cast<float>(v) - cy) * -1.0f * inverseFocal;
        for (uint32_t u = 0; u < width; ++u, ++depth, out += kColoured ? 6 : 3) {
            const uint16_t d = *depth;
            const bool valid = d >= kMinDepth && d <= kMaxDepth;
            const float z = d;
            out[0] = valid ? (static_cast<float>(u) - cx) * inverseFocal * z : 0.0f;
            out[1] = valid ? rowFactor * z : 0.0f;
            out[2] = valid ? z : 0.0f;
            if constexpr (kColoured) {
                out[3] = valid ? rgb[0] : kInvalidPointColour;
                out[4] = valid ? rgb[1] : kInvalidPointColour;
                out[5] = valid ? rgb[2] : kInvalidPointColour;
                rgb += 3;
            }
        }
    }
}

bool depthFits(const Frame& depth) {
    const uint32_t width = depth.getWidth();
    const uint32_t height = depth.getHeight();
    return isPlainSixteenBitFormat(depth.getFormat()) && image::validDimensions(width, height) &&
           depth.getData() != nullptr && depth.getDataSize() >= image::sixteenBitBytes(width, height) &&
           uint64_t{width} * height * kXyzrgbPointBytes <= UINT32_MAX;
}

}  // namespace

PointCloudFilter::PointCloudFilter(const std::optional<CAMERA_PARA>& cameraPara) {
    if (cameraPara) {
        setCameraPara(*cameraPara);
    } else {
        LOG(ERROR) << "PointCloudFilter: camera parameters could not be read, no points are made until they are set!";
    }
}

void PointCloudFilter::throwIfRunning() const {
    if (isProcessing()) {
        throw std::runtime_error("Filter running");
    }
}

void PointCloudFilter::setCameraPara(const CAMERA_PARA& cameraPara) {
    throwIfRunning();
    const auto widthOrDefault = [](uint32_t width) { return width == 0 ? Intrinsics{}.referenceWidth : width; };
    std::lock_guard work(workMutex());
    depth_ = {cameraPara.depthCx, cameraPara.depthCy, cameraPara.depthFx, widthOrDefault(cameraPara.depthWidth)};
    colour_ = {cameraPara.colorCx, cameraPara.colorCy, cameraPara.colorFx, widthOrDefault(cameraPara.colorWidth)};
}

void PointCloudFilter::enableAlignedMode(bool enable) {
    throwIfRunning();
    std::lock_guard work(workMutex());
    aligned_ = enable;
}

void PointCloudFilter::setCreatePointFormat(uint32_t format) {
    throwIfRunning();
    if (format != KX_FORMAT_POINT && format != KX_FORMAT_RGB_POINT) {
        LOG(ERROR) << "Invalid type, the pointType must be KX_FORMAT_POINT or KX_FORMAT_RGB_POINT";
        return;
    }
    std::lock_guard work(workMutex());
    pointFormat_ = format;
}

void PointCloudFilter::resetState() {
    xyzPool_.reset();
    xyzrgbPool_.reset();
    rgb_ = {};
}

Frame* PointCloudFilter::processFunc(Frame* frame) {
    FrameSet& set = *frame->as<FrameSet>();
    addPoints(set, pointFormat_ == KX_FORMAT_RGB_POINT);
    set.addRef();
    return &set;
}

void PointCloudFilter::addPoints(FrameSet& set, bool coloured) {
    const Frame* depth = set.getDepthFrame();
    if (depth == nullptr) {
        LOG(ERROR) << "PointCloudFilter: no depth frame found in frameset!";
        return;
    }
    const Frame* colour = nullptr;
    if (coloured && (colour = colourFrameFor(set, *depth)) == nullptr) {
        return;
    }
    if (!depthFits(*depth)) {
        LOG(ERROR) << "PointCloudFilter: depth frame is not a 16-bit image of its size, format=" << depth->getFormat()
                   << ", size=" << depth->getWidth() << "x" << depth->getHeight()
                   << ", data size=" << depth->getDataSize();
        return;
    }
    const uint32_t width = depth->getWidth();
    const uint32_t height = depth->getHeight();
    const std::optional<Projection> projection = projectionFor(width);
    if (!projection) {
        return;
    }
    const auto bytes =
        static_cast<uint32_t>(uint64_t{width} * height * (coloured ? kXyzrgbPointBytes : kXyzPointBytes));
    PointsFrame* taken = outputPool(coloured ? xyzrgbPool_ : xyzPool_, bytes).acquireFrame<PointsFrame>();
    if (taken == nullptr) {
        LOG(ERROR) << "PointCloudFilter: bufferManager_ fulled!";
        return;
    }
    taken->addRef();
    FrameReference<> points(taken);
    const auto* depthValues = reinterpret_cast<const uint16_t*>(depth->getData());
    auto* out = reinterpret_cast<float*>(points->getData());
    if (coloured) {
        convertColour(*colour);
        writePoints<true>(depthValues, rgb_.data(), width, height, projection->inverseFocal, projection->cx,
                          projection->cy, out);
    } else {
        writePoints<false>(depthValues, nullptr, width, height, projection->inverseFocal, projection->cx,
                           projection->cy, out);
    }
    points->copyInfo(*depth);
    points->setDataSize(bytes);
    points->setType(KX_FRAME_POINTS);
    points->setFormat(coloured ? KX_FORMAT_RGB_POINT : KX_FORMAT_POINT);
    set.pushFrame(KX_FRAME_POINTS, points.release());
}

const Frame* PointCloudFilter::colourFrameFor(const FrameSet& set, const Frame& depth) const {
    const Frame* colour = set.findFrame(KX_FRAME_COLOR);
    if (colour == nullptr) {
        LOG(ERROR) << "PointCloudFilter: no color frame found in frameset!";
        return nullptr;
    }
    const uint32_t width = colour->getWidth();
    const uint32_t height = colour->getHeight();
    if (width != depth.getWidth() || height != depth.getHeight()) {
        LOG(ERROR) << "PointCloudFilter: color frame and depth frame are different in height or width!";
        throw std::runtime_error("color frame and depth frame are different in height or width!");
    }
    uint64_t needed = 0;
    switch (colour->getFormat()) {
    case KX_FORMAT_YUYV: needed = image::yuyvBytes(width, height); break;
    case KX_FORMAT_I420: needed = image::Yuv420Layout(width, height).totalBytes(); break;
    default: throw std::runtime_error("unsupportted color format for RgbDepth pointCloud convert!");
    }
    if (colour->getData() == nullptr || colour->getDataSize() < needed) {
        LOG(ERROR) << "PointCloudFilter: color frame holds " << colour->getDataSize() << " bytes of a " << width << "x"
                   << height << " image of format " << colour->getFormat() << "!";
        return nullptr;
    }
    return colour;
}

std::optional<PointCloudFilter::Projection> PointCloudFilter::projectionFor(uint32_t width) const {
    const Intrinsics& intrinsics = aligned_ ? colour_ : depth_;
    const float scale = static_cast<float>(width) / static_cast<float>(intrinsics.referenceWidth);
    const float focal = scale * intrinsics.fx;
    if (focal > 0.0f && std::isfinite(1.0f / focal)) {
        const Projection projection{1.0f / focal, scale * intrinsics.cx, scale * intrinsics.cy};
        if (std::isfinite(projection.cx) && std::isfinite(projection.cy)) {
            return projection;
        }
    }
    LOG(ERROR) << "PointCloudFilter: no points made, the camera parameters give no projection: fx=" << intrinsics.fx
               << ", cx=" << intrinsics.cx << ", cy=" << intrinsics.cy;
    return std::nullopt;
}

void PointCloudFilter::convertColour(const Frame& colour) {
    const uint32_t width = colour.getWidth();
    const uint32_t height = colour.getHeight();
    const uint64_t bytes = image::rgbBytes(width, height);
    if (rgb_.size() < bytes) {
        rgb_.resize(bytes);
    }
    if (!imageProcessor_) {
        imageProcessor_ = std::make_shared<ImageProcessor>();
    }
    if (colour.getFormat() == KX_FORMAT_YUYV) {
        imageProcessor_->YUYVToRGB(colour.getData(), width, height, rgb_.data());
    } else {
        imageProcessor_->I420ToRGB(colour.getData(), width, height, rgb_.data());
    }
}

}  // namespace libkxsensor
