/*
 * Decides when the next sample of one started stream is ready and fills that sample. nextFrameDue
 * stores the chosen time in due_, and capture takes its timestamp and metadata clocks from there,
 * so call nextFrameDue before each capture. The device's plan selects the pacing: a fixed frame
 * rate, as fast as the reader asks, or frames queued by a script. Once the device is disconnected,
 * capture delivers one error sample and nextFrameDue then returns nothing.
 */
#include "UvcStream.hpp"

#include <algorithm>

#include "LittleEndian.hpp"
#include "kxemu/FramePatterns.hpp"
#include "platform/winapi/base/ErrorCodes.hpp"

namespace kxemu {

namespace {

constexpr uint64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr uint32_t kPayloadMarker = 0xA5A5A5A5;
// How often a scripted stream with nothing queued answers a read.
constexpr auto kScriptedPoll = std::chrono::milliseconds(1);

}  // namespace

UvcStream::UvcStream(std::shared_ptr<UvcFunctionDevice> device, uint32_t stream, size_t formatIndex)
    : device_(std::move(device)),
      stream_(stream),
      type_(device_->mediaTypes().at(stream).at(formatIndex)),
      frames_(device_->frames(stream, formatIndex)),
      startedAt_(Clock::now() + device_->plan().firstFrameDelay),
      due_(startedAt_) {
    // Counted only after every initializer has succeeded: an unknown stream or format index makes
    // at() throw, and the count stays untouched because no destructor will run.
    ++device_->liveStreams_;
}

UvcStream::~UvcStream() { --device_->liveStreams_; }

UvcStream::Clock::time_point UvcStream::dueTime(uint64_t frame) const {
    const uint64_t numerator = std::max<uint32_t>(type_.fpsNumerator, 1);
    // Multiplies before dividing so that rounding does not add up over frames: at 30/1, frame 1 is
    // due after 33,333,333 ns and frame 3 after exactly 100,000,000 ns.
    const auto offset = frame * type_.fpsDenominator * kNanosecondsPerSecond / numerator;
    return startedAt_ + std::chrono::nanoseconds(offset);
}

std::optional<UvcStream::Clock::time_point> UvcStream::nextFrameDue() {
    if (finished_) {
        return std::nullopt;
    }
    const Clock::time_point now = Clock::now();
    const FramePacing pacing = device_->plan().pacing;
    if (device_->connected() && pacing == FramePacing::Scripted) {
        // With an empty queue the stream wakes again after 1 ms, and capture then returns a sample
        // without a frame.
        due_ = device_->hasScriptedFrame(stream_) ? now : now + kScriptedPoll;
        return due_;
    }
    // A disconnected device skips the pacing so that the error sample goes out without waiting for
    // a frame time. The lower bound startedAt_ keeps the first-frame delay and stops timestamps
    // from going negative.
    if (!device_->connected() || pacing == FramePacing::AsFastAsTaken) {
        due_ = std::max(now, startedAt_);
        return due_;
    }
    due_ = dueTime(next_);
    // A reader may be up to one period late without losing a frame, and frame 0 is never skipped.
    // At 30 fps with next_ = 2 (due at 66.7 ms) and now at 150 ms, 4.5 periods have passed, so
    // next_ becomes 5, due at 166.7 ms.
    if (next_ > 0 && due_ + (dueTime(1) - startedAt_) < now) {
        // The reader came late: the frames it missed are gone.
        const uint64_t numerator = std::max<uint32_t>(type_.fpsNumerator, 1);
        const auto elapsed = static_cast<uint64_t>(std::chrono::nanoseconds(now - startedAt_).count());
        next_ = elapsed * numerator / (uint64_t{type_.fpsDenominator} * kNanosecondsPerSecond) + 1;
        due_ = dueTime(next_);
    }
    return due_;
}

void UvcStream::capture(winapi::CapturedSample& sample) {
    ++device_->framesCaptured_;
    sample = winapi::CapturedSample{};
    // Sample times are in 100 ns units from the stream start: 33,333,333 ns gives 333,333.
    sample.time = std::chrono::nanoseconds(due_ - startedAt_).count() / 100;
    if (!device_->connected()) {
        sample.status = HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);
        sample.hasSample = false;
        finished_ = true;
        return;
    }
    if (device_->plan().pacing == FramePacing::Scripted) {
        sendScripted(sample);
        return;
    }
    // Advances before the failure check, so a failed read uses up its frame number and later
    // frames keep their times.
    const uint64_t frame = next_++;
    if (const std::optional<HRESULT> failure = device_->takeSampleFailure(stream_)) {
        sample.status = *failure;
        sample.hasSample = false;
        return;
    }
    sample.frame = (*frames_)[frame % frames_->size()];
    const MetadataShape shape = device_->plan().metadata;
    if (shape.present) {
        payload_.assign(shape.payloadLength, 0);
        for (size_t i = 0; i < payload_.size(); ++i) {
            payload_[i] = static_cast<uint8_t>(i * 7);
        }
        const uint32_t fields[] = {kPayloadMarker, static_cast<uint32_t>(frame),
                                   static_cast<uint32_t>(frame % frames_->size())};
        // Only whole fields replace the filler: a 10-byte payload gets the marker and the frame
        // number, while bytes 8 and 9 keep 56 and 63.
        for (size_t i = 0; i < std::size(fields) && (i + 1) * 4 <= payload_.size(); ++i) {
            putU32(&payload_[i * 4], fields[i]);
        }
        writeMetadata(shape, due_, sample);
    }
}

void UvcStream::sendScripted(winapi::CapturedSample& sample) {
    std::optional<ScriptedFrame> frame = device_->takeScriptedFrame(stream_);
    if (!frame) {
        sample.hasSample = false;
        return;
    }
    ++next_;
    sample.frame = std::make_shared<const std::vector<uint8_t>>(std::move(frame->data));
    item_ = std::move(frame->metadataItem);
    sample.metadata = item_;
    if (frame->metadataBufferLength) {
        // The reported buffer is never smaller than the item: a scripted length of 16 with a
        // 40-byte item gives 40.
        sample.metadataBufferLength = std::max<uint32_t>(*frame->metadataBufferLength, uint32_t(item_.size()));
    }
}

void UvcStream::writeMetadata(const MetadataShape& shape, Clock::time_point due, winapi::CapturedSample& sample) {
    const auto sinceAttach = std::chrono::duration_cast<std::chrono::milliseconds>(due - device_->attachedAt_);
    FrameClock clock;
    clock.presentationTime = static_cast<uint32_t>(device_->clockTicks(due));
    clock.sourceClock = static_cast<uint32_t>(device_->clockTicks(due + std::chrono::microseconds(500)));
    // The USB frame number advances once per millisecond and has 11 bits, so 2050 ms after attach
    // it reads 2.
    clock.usbFrame = static_cast<uint16_t>(sinceAttach.count() & 0x7FF);
    writeCaptureMetadataItem(shape, clock, payload_, item_);
    sample.metadata = item_;
    sample.metadataBufferLength = shape.bufferLength;
}

}  // namespace kxemu
