#pragma once

// The source reader's core, behind the COM object: stream selection, the media types of each
// stream, and the read and flush requests it queues for the stream workers. It stops the workers
// when the reader goes or its source shuts down.

#include <memory>
#include <optional>
#include <vector>

#include "platform/winapi/mf/DeviceSourceInternals.hpp"
#include "platform/winapi/mf/ReaderState.hpp"

namespace winapi {

class ReaderCore : public SourceShutdownListener {
public:
    ReaderCore(ComPtr<IMFMediaSource> source, std::shared_ptr<VideoSourceDevice> device,
               ComPtr<IMFSourceReaderCallback> callback, bool keepSourceRunning);

    void sourceShutdown() override { stop(); }

    // Ends every worker: joins them, except the calling one, which finishes on its own.
    void stop();
    // The reader is going: it shuts its source down unless told to keep it running.
    void release();

    HRESULT setSelection(DWORD index, BOOL selected);
    HRESULT nativeType(DWORD index, DWORD typeIndex, IMFMediaType** type);
    HRESULT currentType(DWORD index, IMFMediaType** type);
    HRESULT setCurrentType(DWORD index, IMFMediaType* type);
    HRESULT read(DWORD index);
    HRESULT flush(DWORD index);

private:
    // These two with state_->mutex held.
    HRESULT check(DWORD index) const;
    void select(ReaderStream& stream, bool selected);

    static HRESULT describe(const VideoFormat& format, IMFMediaType** type);
    std::optional<size_t> findFormat(DWORD index, IMFMediaType* type) const;

    ComPtr<IMFMediaSource> source_;
    const bool keepSourceRunning_;
    const std::vector<std::vector<VideoFormat>> formats_;
    const std::shared_ptr<ReaderState> state_;
};

}  // namespace winapi
