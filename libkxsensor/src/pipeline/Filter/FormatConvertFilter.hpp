// The format-conversion filter: YUYV, I420, NV21 and MJPEG frames to RGB888, I420 or NV21, and
// RGB888 to BGR.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <kavrix/KXTypes.h>

#include "pipeline/Filter/Filter.hpp"

namespace libkxsensor {

class BufferManager;

// Converts each video frame into a new frame of the filter's pools, of the same class, with
// the input's description and the converted format and size; the input is left as it is. An
// input whose frame type, format or size does not fit the conversion gives null, with a log
// line, and so does an MJPEG sample that does not decode.
class FormatConvertFilter : public Filter {
public:
    // Conversion 1 (I420 to RGB888) until setFormat chooses another.
    FormatConvertFilter() = default;

    // A KXConvertFormat value, 0 to 7; any other is logged and ignored. Takes effect from the
    // next frame, at any time.
    void setFormat(uint32_t type);
    // Raises std::runtime_error "Filter running" while the filter is processing.
    void reset() override;

protected:
    Frame* processFunc(Frame* frame) override;
    void resetState() override;

private:
    // A frame of the input's video class with a buffer of at least the output size, or null.
    Frame* acquireOutput(uint32_t frameType, uint32_t outputBytes);
    // False when an MJPEG sample does not decode (logged).
    bool convert(uint32_t type, const Frame& input, Frame& output);
    uint8_t* scratchOfSize(uint64_t bytes);

    std::atomic<uint32_t> type_{KX_CONVERT_I420_TO_RGB888};
    // One pool per output class (IR, colour, depth), so that a pool hands out one class only;
    // made for the first frame of its class and made anew for larger frames.
    std::array<std::shared_ptr<BufferManager>, 3> pools_;
    // An intermediate I420 image, kept between frames.
    std::vector<uint8_t> scratch_;
};

}  // namespace libkxsensor
