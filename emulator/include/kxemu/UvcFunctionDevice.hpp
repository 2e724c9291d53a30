#pragma once

// One emulated UVC function as the Windows stand-in sees it behind a video-capture source: its
// streams with their native media types, frames paced at their rate with patterned data and
// capture metadata stamped by the camera's clock, the camera-terminal and processing-unit
// controls, the kernel-streaming topology with the vendor extension unit (whose requests reach
// the protocol engine), and faults on demand.

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "kxemu/CameraDescription.hpp"
#include "kxemu/CaptureMetadataItem.hpp"
#include "kxemu/ExtensionUnitEndpoint.hpp"
#include "platform/winapi/host/VideoSourceDevice.hpp"

namespace kxemu {

enum class FramePacing {
    CameraRate,     // each frame at its time, from the stream's start, at the current type's rate
    AsFastAsTaken,  // every frame at once, for benchmarks
    // Only the frames queued with queueFrame, each as soon as a read asks for it; with none
    // queued, a read is answered about every millisecond without a sample.
    Scripted,
};

// A frame handed to the function to send as it stands: any number of bytes, and its raw
// capture-metadata item (empty: none) in a buffer of metadataBufferLength bytes (the item's
// length when not set; at least that).
struct ScriptedFrame {
    std::vector<uint8_t> data;
    std::vector<uint8_t> metadataItem;
    std::optional<uint32_t> metadataBufferLength;
};

// A control's state: its value and whether it runs automatically.
struct ControlSetting {
    int32_t value = 0;
    bool automatic = false;
};

class UvcFunctionDevice : public winapi::VideoSourceDevice, public std::enable_shared_from_this<UvcFunctionDevice> {
public:
    // `extensionUnit` answers the vendor unit's requests when the function carries it.
    UvcFunctionDevice(UvcFunction function, std::shared_ptr<ExtensionUnitEndpoint> extensionUnit);

    const UvcFunction& function() const { return function_; }
    // The media types of every stream, the first stream's first.
    std::vector<std::vector<MediaType>> mediaTypes() const;

    // Modes and faults; each holds for the requests that come after it.
    void setPacing(FramePacing pacing);
    // The stream refuses the media type as its current one.
    void refuseFormat(uint32_t stream, size_t formatIndex, HRESULT reason);
    // The next `count` flush requests fail.
    void failFlushes(HRESULT reason, unsigned count = 1);
    // The next `count` reads of the stream deliver the failure and no sample.
    void failSamples(uint32_t stream, HRESULT status, unsigned count = 1);
    // The first frame of every stream started from now on comes this much later.
    void delayFirstFrame(std::chrono::milliseconds delay);
    void setMetadata(MetadataShape shape);
    // Sent on the stream while the pacing is Scripted.
    void queueFrame(uint32_t stream, ScriptedFrame frame);
    // The next `count` control requests answer that the device is not ready.
    void answerNotReady(unsigned count);
    // The camera is gone: streams report one failed read, every request fails.
    void unplug();

    // What the host asked of it.
    unsigned controlRequests() const;
    unsigned topologyQueries() const;
    unsigned streamsStarted() const;
    // Reads of all its streams answered so far.
    unsigned framesCaptured() const { return framesCaptured_.load(); }
    // Queued frames sent so far. The stream's next read comes only after the frame before it was
    // delivered, so a frame counted here that was queued after others tells they are delivered.
    unsigned scriptedFramesSent() const { return scriptedFramesSent_.load(); }
    // Streams started and not yet let go by the host.
    unsigned liveStreams() const { return liveStreams_.load(); }
    std::optional<ControlSetting> control(UvcControlUnit unit, int32_t property) const;

    // The camera's clock: ticks of the function's time-stamp frequency since it was attached.
    uint64_t clockTicks(std::chrono::steady_clock::time_point at) const;

    bool connected() const override;
    std::vector<std::vector<winapi::VideoFormat>> streams() const override;
    HRESULT acceptFormat(DWORD stream, size_t formatIndex) override;
    std::unique_ptr<winapi::VideoStream> startStream(DWORD stream, size_t formatIndex) override;
    HRESULT flush(DWORD stream) override;
    bool hasControls(winapi::ControlInterface controls) const override;
    HRESULT getControl(winapi::ControlInterface controls, LONG property, LONG* value, LONG* flags) override;
    HRESULT setControl(winapi::ControlInterface controls, LONG property, LONG value, LONG flags) override;
    HRESULT getControlRange(winapi::ControlInterface controls, LONG property, LONG* min, LONG* max, LONG* step,
                            LONG* defaultValue, LONG* capsFlags) override;
    std::vector<GUID> nodeTypes() override;
    HRESULT nodeProperty(const KSP_NODE& request, LPVOID data, ULONG dataLength, ULONG* bytesReturned) override;

private:
    friend class UvcStream;

    struct ControlState {
        UvcControl description;
        ControlSetting setting;
    };
    struct StreamPlan {
        FramePacing pacing = FramePacing::CameraRate;
        std::chrono::milliseconds firstFrameDelay{0};
        MetadataShape metadata;
    };

    // For the streams: the frames of one media type (rendered once), the plan they follow, and
    // the next scripted read failure.
    std::shared_ptr<const std::vector<std::shared_ptr<const std::vector<uint8_t>>>> frames(uint32_t stream,
                                                                                           size_t formatIndex);
    StreamPlan plan() const;
    std::optional<HRESULT> takeSampleFailure(uint32_t stream);
    bool hasScriptedFrame(uint32_t stream) const;
    std::optional<ScriptedFrame> takeScriptedFrame(uint32_t stream);

    // The control's state for a request, or the failure to answer.
    HRESULT findControl(winapi::ControlInterface controls, LONG property, ControlState*& state);

    const UvcFunction function_;
    const std::shared_ptr<ExtensionUnitEndpoint> extensionUnit_;
    const std::chrono::steady_clock::time_point attachedAt_;

    mutable std::mutex mutex_;
    bool connected_ = true;
    StreamPlan plan_;
    std::map<std::pair<uint32_t, size_t>, HRESULT> refusedFormats_;
    std::deque<HRESULT> flushFailures_;
    std::map<uint32_t, std::deque<HRESULT>> sampleFailures_;
    std::map<uint32_t, std::deque<ScriptedFrame>> scriptedFrames_;
    unsigned notReadyAnswers_ = 0;
    std::map<std::pair<UvcControlUnit, int32_t>, ControlState> controls_;  // by unit and property
    std::map<std::pair<uint32_t, size_t>,
             std::shared_ptr<const std::vector<std::shared_ptr<const std::vector<uint8_t>>>>>
        renderedFrames_;
    unsigned controlRequests_ = 0;
    unsigned topologyQueries_ = 0;
    unsigned streamsStarted_ = 0;
    std::atomic<unsigned> framesCaptured_{0};
    std::atomic<unsigned> scriptedFramesSent_{0};
    std::atomic<unsigned> liveStreams_{0};
};

}  // namespace kxemu
