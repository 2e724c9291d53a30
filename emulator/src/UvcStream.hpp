#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "kxemu/UvcFunctionDevice.hpp"

namespace kxemu {

// One started stream of an emulated UVC function: frame k is due k frame periods after the
// start (late reads skip the frames they missed), carries cycle frame k of the pattern and a
// metadata item stamped with the camera clock at its due time; or, when scripted, the frames
// queued at the function.
class UvcStream : public winapi::VideoStream {
public:
    UvcStream(std::shared_ptr<UvcFunctionDevice> device, uint32_t stream, size_t formatIndex);
    ~UvcStream() override;

    std::optional<std::chrono::steady_clock::time_point> nextFrameDue() override;
    void capture(winapi::CapturedSample& sample) override;

private:
    using Clock = std::chrono::steady_clock;

    Clock::time_point dueTime(uint64_t frame) const;
    void writeMetadata(const MetadataShape& shape, Clock::time_point due, winapi::CapturedSample& sample);
    void sendScripted(winapi::CapturedSample& sample);

    const std::shared_ptr<UvcFunctionDevice> device_;
    const uint32_t stream_;
    const MediaType type_;
    const std::shared_ptr<const std::vector<std::shared_ptr<const std::vector<uint8_t>>>> frames_;
    const Clock::time_point startedAt_;
    uint64_t next_ = 0;  // number of the next frame
    Clock::time_point due_;
    bool finished_ = false;
    std::vector<uint8_t> payload_;
    std::vector<uint8_t> item_;
};

}  // namespace kxemu
