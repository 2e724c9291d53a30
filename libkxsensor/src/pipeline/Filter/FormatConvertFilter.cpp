// The format-conversion filter: input checks, output pools and the conversions by type.

#include "pipeline/Filter/FormatConvertFilter.hpp"

#include <cstdint>
#include <stdexcept>

#include <glog/logging.h>
#include <libyuv.h>

#include "core/stream/DepthFrame.hpp"
#include "core/stream/FrameReference.hpp"
#include "core/stream/VideoFrame.hpp"
#include "pipeline/Filter/ImageLayout.hpp"
#include "pipeline/Filter/MjpegToI420.hpp"
#include "pipeline/Filter/OutputPool.hpp"

namespace libkxsensor {

namespace {

// What one conversion takes and makes for an image of a given size.
struct Conversion {
    uint32_t inputFormat;
    uint32_t alsoAcceptedFormat;  // a second name of the same layout
    uint32_t outputFormat;
    uint64_t inputBytes;  // the least input data size
    uint64_t outputBytes;
    bool mjpeg;
};

// setFormat keeps the type within 0 to 7: the last case is type 7.
Conversion conversionOf(uint32_t type, uint32_t width, uint32_t height) {
    const uint64_t yuv420 = image::Yuv420Layout(width, height).totalBytes();
    const uint64_t rgb = image::rgbBytes(width, height);
    switch (type) {
    case KX_CONVERT_YUYV_TO_RGB888:
        return Conversion{KX_FORMAT_YUYV, KX_FORMAT_YUY2, KX_FORMAT_RGB888, image::yuyvBytes(width, height), rgb,
                          false};
    case KX_CONVERT_I420_TO_RGB888:
        return Conversion{KX_FORMAT_I420, KX_FORMAT_I420, KX_FORMAT_RGB888, yuv420, rgb, false};
    case KX_CONVERT_NV21_TO_RGB888:
    case KX_CONVERT_NV21_TO_RGB888_ALT:
        return Conversion{KX_FORMAT_NV21, KX_FORMAT_NV21, KX_FORMAT_RGB888, yuv420, rgb, false};
    case KX_CONVERT_MJPG_TO_I420: return Conversion{KX_FORMAT_MJPG, KX_FORMAT_MJPG, KX_FORMAT_I420, 1, yuv420, true};
    case KX_CONVERT_RGB888_TO_BGR:
        return Conversion{KX_FORMAT_RGB888, KX_FORMAT_RGB888, KX_FORMAT_BGR, rgb, rgb, false};
    case KX_CONVERT_MJPG_TO_NV21: return Conversion{KX_FORMAT_MJPG, KX_FORMAT_MJPG, KX_FORMAT_NV21, 1, yuv420, true};
    default: return Conversion{KX_FORMAT_MJPG, KX_FORMAT_MJPG, KX_FORMAT_RGB888, 1, rgb, true};
    }
}

bool fits(const Conversion& conversion, const Frame& input) {
    const uint32_t format = input.getFormat();
    return (format == conversion.inputFormat || format == conversion.alsoAcceptedFormat) &&
           input.getDataSize() >= conversion.inputBytes && conversion.outputBytes <= UINT32_MAX;
}

bool isVideoFrameType(uint32_t type) { return type >= KX_FRAME_IR && type <= KX_FRAME_DEPTH; }

// The MJPEG input decoded into an I420 image of the input's size; 0 on success.
int decodeMjpeg(const Frame& input, uint8_t* i420) {
    const image::Yuv420Layout yuv(input.getWidth(), input.getHeight());
    const int width = static_cast<int>(yuv.width);
    const int height = static_cast<int>(yuv.height);
    const int chromaStride = static_cast<int>(yuv.chromaWidth);
    const I420Planes planes{i420, width, i420 + yuv.uOffset(), chromaStride, i420 + yuv.vOffset(), chromaStride};
    return mjpegToI420(input.getData(), input.getDataSize(), planes, width, height, width, height);
}

}  // namespace

void FormatConvertFilter::setFormat(uint32_t type) {
    if (type > KX_CONVERT_MJPG_TO_RGB888) {
        LOG(ERROR) << "Invalid type";
        return;
    }
    type_.store(type);
}

void FormatConvertFilter::reset() {
    if (isProcessing()) {
        throw std::runtime_error("Filter running");
    }
    Filter::reset();
}

void FormatConvertFilter::resetState() {
    for (std::shared_ptr<BufferManager>& pool : pools_) {
        pool.reset();
    }
    scratch_ = {};
}

Frame* FormatConvertFilter::processFunc(Frame* input) {
    const uint32_t type = type_.load();
    const uint32_t frameType = input->getType();
    if (!isVideoFrameType(frameType)) {
        LOG(ERROR) << "FormatConvertFilter: bufferManager_ fulled!";
        return nullptr;
    }
    const uint32_t width = input->getWidth();
    const uint32_t height = input->getHeight();
    const Conversion conversion = conversionOf(type, width, height);
    if (conversion.mjpeg && input->getData() == nullptr) {
        LOG(ERROR) << "ImageProcessor mjpegFrame is null or dstFrame is null";
        return nullptr;
    }
    if (!image::validDimensions(width, height) || input->getData() == nullptr || !fits(conversion, *input)) {
        LOG(ERROR) << "FormatConvertFilter: frame does not fit conversion " << type << ", format=" << input->getFormat()
                   << ", size=" << width << "x" << height << ", data size=" << input->getDataSize();
        return nullptr;
    }
    Frame* taken = acquireOutput(frameType, static_cast<uint32_t>(conversion.outputBytes));
    if (taken == nullptr) {
        LOG(ERROR) << "FormatConvertFilter: bufferManager_ fulled!";
        return nullptr;
    }
    taken->addRef();
    FrameReference<> output(taken);
    output->copyInfo(*input);
    if (!convert(type, *input, *output)) {
        return nullptr;
    }
    output->setDataSize(static_cast<uint32_t>(conversion.outputBytes));
    output->setFormat(conversion.outputFormat);
    return output.release();
}

Frame* FormatConvertFilter::acquireOutput(uint32_t frameType, uint32_t outputBytes) {
    BufferManager& pool = outputPool(pools_[frameType - KX_FRAME_IR], outputBytes);
    switch (frameType) {
    case KX_FRAME_IR: return pool.acquireFrame<IRFrame>();
    case KX_FRAME_COLOR: return pool.acquireFrame<ColorFrame>();
    default: return pool.acquireFrame<DepthFrame>();
    }
}

bool FormatConvertFilter::convert(uint32_t type, const Frame& input, Frame& output) {
    const image::Yuv420Layout yuv(input.getWidth(), input.getHeight());
    const int width = static_cast<int>(yuv.width);
    const int height = static_cast<int>(yuv.height);
    const int chromaStride = static_cast<int>(yuv.chromaWidth);
    const int rgbStride = width * 3;
    const uint8_t* source = input.getData();
    uint8_t* destination = output.getData();
    switch (type) {
    case KX_CONVERT_YUYV_TO_RGB888: {
        uint8_t* i420 = scratchOfSize(yuv.totalBytes());
        libyuv::YUY2ToI420(source, static_cast<int>(image::yuyvStride(yuv.width)), i420, width, i420 + yuv.uOffset(),
                           chromaStride, i420 + yuv.vOffset(), chromaStride, width, height);
        libyuv::I420ToRAW(i420, width, i420 + yuv.uOffset(), chromaStride, i420 + yuv.vOffset(), chromaStride,
                          destination, rgbStride, width, height);
        return true;
    }
    case KX_CONVERT_I420_TO_RGB888:
        libyuv::I420ToRAW(source, width, source + yuv.uOffset(), chromaStride, source + yuv.vOffset(), chromaStride,
                          destination, rgbStride, width, height);
        return true;
    case KX_CONVERT_NV21_TO_RGB888:
    case KX_CONVERT_NV21_TO_RGB888_ALT:
        libyuv::NV21ToRAW(source, width, source + yuv.lumaBytes(), chromaStride * 2, destination, rgbStride, width,
                          height);
        return true;
    case KX_CONVERT_MJPG_TO_I420:
        if (decodeMjpeg(input, destination) != 0) {
            LOG(ERROR) << "mjpeg to yuv error";
            return false;
        }
        return true;
    case KX_CONVERT_RGB888_TO_BGR:
        libyuv::RAWToRGB24(source, rgbStride, destination, rgbStride, width, height);
        return true;
    case KX_CONVERT_MJPG_TO_NV21:
        if (libyuv::MJPGToNV21(source, input.getDataSize(), destination, width, destination + yuv.lumaBytes(),
                               chromaStride * 2, width, height, width, height) != 0) {
            LOG(ERROR) << "mjpeg to nv21 error";
            return false;
        }
        return true;
    default: {
        uint8_t* i420 = scratchOfSize(yuv.totalBytes());
        if (decodeMjpeg(input, i420) != 0) {
            LOG(ERROR) << "mjpeg to yuv error";
            return false;
        }
        libyuv::I420ToRAW(i420, width, i420 + yuv.uOffset(), chromaStride, i420 + yuv.vOffset(), chromaStride,
                          destination, rgbStride, width, height);
        return true;
    }
    }
}

uint8_t* FormatConvertFilter::scratchOfSize(uint64_t bytes) {
    if (scratch_.size() < bytes) {
        scratch_.resize(bytes);
    }
    return scratch_.data();
}

}  // namespace libkxsensor
