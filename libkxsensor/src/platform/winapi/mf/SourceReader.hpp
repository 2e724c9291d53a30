#pragma once

// The source reader over a device source, in asynchronous mode only: ReadSample queues a
// request and returns; each request is answered by one IMFSourceReaderCallback::OnReadSample on
// a worker thread of the reader (one per stream, so callbacks of different streams may run at
// once), never inside ReadSample. Flush drops the queued requests of a stream and is answered by
// OnFlush on the same worker, after any callback of that stream that was running.

#include "platform/winapi/mf/Attributes.hpp"
#include "platform/winapi/mf/MediaSource.hpp"
#include "platform/winapi/mf/MediaTypes.hpp"
#include "platform/winapi/mf/Sample.hpp"

struct IMFMediaEvent;

inline constexpr DWORD MF_SOURCE_READER_FIRST_VIDEO_STREAM = 0xFFFFFFFC;
inline constexpr DWORD MF_SOURCE_READER_ALL_STREAMS = 0xFFFFFFFE;

// Stream flags of OnReadSample.
inline constexpr DWORD MF_SOURCE_READERF_ERROR = 0x1;

struct IMFSourceReaderCallback : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = winapi::guid("59381830-a268-45cc-a83f-9816b23018e9");

    // `sample` may be null, with a failure status or without.
    virtual HRESULT OnReadSample(HRESULT status, DWORD streamIndex, DWORD streamFlags, LONGLONG timestamp,
                                 IMFSample* sample) = 0;
    // MF_SOURCE_READER_ALL_STREAMS when all streams were flushed.
    virtual HRESULT OnFlush(DWORD streamIndex) = 0;
    virtual HRESULT OnEvent(DWORD streamIndex, IMFMediaEvent* event) = 0;
};

// Stream indices are 0 to the source's stream count - 1 (MF_E_INVALIDSTREAMNUMBER otherwise);
// MF_SOURCE_READER_ALL_STREAMS is taken where noted. After the source shuts down every call
// fails with MF_E_SHUTDOWN.
struct IMFSourceReader : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = winapi::guid("1686d176-1d5e-49e9-a6ae-5e31d1f3a3c3");

    // Also MF_SOURCE_READER_ALL_STREAMS. A deselected stream drops its queued requests.
    virtual HRESULT SetStreamSelection(DWORD streamIndex, BOOL selected) = 0;
    // A new media type per call; MF_E_NO_MORE_TYPES past the last.
    virtual HRESULT GetNativeMediaType(DWORD streamIndex, DWORD typeIndex, IMFMediaType** mediaType) = 0;
    virtual HRESULT GetCurrentMediaType(DWORD streamIndex, IMFMediaType** mediaType) = 0;
    // The type must equal a native type in subtype, frame size and frame rate
    // (MF_E_INVALIDMEDIATYPE otherwise, or the device's refusal). The first native type is
    // current until another is set.
    virtual HRESULT SetCurrentMediaType(DWORD streamIndex, DWORD* reserved, IMFMediaType* mediaType) = 0;
    // Asynchronous: every out-parameter must be null (MF_E_INVALIDREQUEST otherwise), and the
    // stream selected. The stream starts with its first request.
    virtual HRESULT ReadSample(DWORD streamIndex, DWORD controlFlags, DWORD* actualStreamIndex, DWORD* streamFlags,
                               LONGLONG* timestamp, IMFSample** sample) = 0;
    // Also MF_SOURCE_READER_ALL_STREAMS (answered by one OnFlush of that index).
    virtual HRESULT Flush(DWORD streamIndex) = 0;
};

// An IMFSourceReaderCallback (as IUnknown): switches the reader to asynchronous mode. Required.
inline constexpr GUID MF_SOURCE_READER_ASYNC_CALLBACK = winapi::guid("461073d2-3bff-41f8-ac35-f119ff6906b0");
// UINT32: TRUE keeps the source running when the reader goes; FALSE (the default) shuts it down.
inline constexpr GUID MF_SOURCE_READER_DISCONNECT_MEDIASOURCE_ON_SHUTDOWN =
    winapi::guid("893b05ae-15b2-4535-a660-b0c8e8289653");
// UINT32: accepted; the reader never converts formats.
inline constexpr GUID MF_READWRITE_ENABLE_HARDWARE_TRANSFORMS = winapi::guid("7a687621-866e-4bef-bb26-8d378d4d56e9");

HRESULT MFCreateSourceReaderFromMediaSource(IMFMediaSource* source, IMFAttributes* attributes,
                                            IMFSourceReader** reader);
