#pragma once

// The device side of a video-capture source: what the camera behind it offers and answers.
// Whoever fills the device host (the emulator) supplies one per source; the stand-in's device
// source, source reader, controls and topology ask it for everything device-specific.
//
// A device may vanish at any moment: from then on `connected` is false and its answers are
// failures (a stream reports one failed read and then delivers nothing).

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/Guid.hpp"
#include "platform/winapi/base/WinTypes.hpp"
#include "platform/winapi/ks/KsControl.hpp"

namespace winapi {

// One native media type: the subtype and frame size with its nominal frame rate and the range
// of rates, each a fraction.
struct VideoFormat {
    GUID subtype{};
    UINT32 width = 0;
    UINT32 height = 0;
    UINT32 rateNumerator = 30;
    UINT32 rateDenominator = 1;
    UINT32 minRateNumerator = 30;
    UINT32 minRateDenominator = 1;
    UINT32 maxRateNumerator = 30;
    UINT32 maxRateDenominator = 1;
};

// What one read of a stream delivers.
struct CapturedSample {
    HRESULT status = S_OK;  // a failure reaches the reader callback without a sample
    bool hasSample = true;  // false with a success status: a callback without a sample
    // The frame's bytes; never written once handed out, so buffers may be shared by samples.
    std::shared_ptr<const std::vector<BYTE>> frame;
    // The raw capture-metadata item of the frame (id, size, ...); empty for none. Valid until the
    // stream's next `capture`.
    std::span<const BYTE> metadata;
    // Hands the metadata to the sample as a buffer of exactly this many bytes (at least the
    // item's length), so an item can claim more than its buffer holds.
    std::optional<DWORD> metadataBufferLength;
    LONGLONG time = 0;  // 100 ns units since the stream started
};

// A started stream. Both calls come from one thread at a time, the reader's worker of the stream.
class VideoStream {
public:
    virtual ~VideoStream() = default;
    // When the next frame is ready; none when nothing more will come.
    virtual std::optional<std::chrono::steady_clock::time_point> nextFrameDue() = 0;
    // The frame that is due.
    virtual void capture(CapturedSample& sample) = 0;
};

enum class ControlInterface { CameraControl, VideoProcAmp };

// Thread-safe: every call may come from any thread.
class VideoSourceDevice {
public:
    virtual ~VideoSourceDevice() = default;

    virtual bool connected() const = 0;

    // The native media types, one list per stream of the source.
    virtual std::vector<std::vector<VideoFormat>> streams() const = 0;
    // Whether the stream takes the format as its current one; a refusal is the reason.
    virtual HRESULT acceptFormat(DWORD stream, size_t formatIndex) = 0;
    // Starts delivering frames of the format.
    virtual std::unique_ptr<VideoStream> startStream(DWORD stream, size_t formatIndex) = 0;
    // The outcome of a flush request for a stream (MF_SOURCE_READER_ALL_STREAMS for all).
    virtual HRESULT flush(DWORD stream) = 0;

    virtual bool hasControls(ControlInterface controls) const = 0;
    virtual HRESULT getControl(ControlInterface controls, LONG property, LONG* value, LONG* flags) = 0;
    virtual HRESULT setControl(ControlInterface controls, LONG property, LONG value, LONG flags) = 0;
    virtual HRESULT getControlRange(ControlInterface controls, LONG property, LONG* min, LONG* max, LONG* step,
                                    LONG* defaultValue, LONG* capsFlags) = 0;

    // The node types of the topology, by node index.
    virtual std::vector<GUID> nodeTypes() = 0;
    // A property request for one node, as IKsControl::KsProperty describes it.
    virtual HRESULT nodeProperty(const KSP_NODE& request, LPVOID data, ULONG dataLength, ULONG* bytesReturned) = 0;
};

}  // namespace winapi
