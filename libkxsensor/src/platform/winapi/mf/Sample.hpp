#pragma once

// Media samples: a list of buffers with a presentation time, and attributes such as the
// capture metadata a camera attaches to a frame.

#include "platform/winapi/mf/Attributes.hpp"
#include "platform/winapi/mf/MediaBuffer.hpp"

struct IMFSample : IMFAttributes {
    using Base = IMFAttributes;
    static constexpr IID iid = winapi::guid("f70bb6c2-7cc3-4991-abed-9ee331a8e87c");

    virtual HRESULT GetBufferCount(DWORD* count) = 0;
    // E_INVALIDARG for an index beyond the list.
    virtual HRESULT GetBufferByIndex(DWORD index, IMFMediaBuffer** buffer) = 0;
    virtual HRESULT AddBuffer(IMFMediaBuffer* buffer) = 0;
    virtual HRESULT RemoveAllBuffers() = 0;
    // MF_E_NO_SAMPLE_TIMESTAMP until a time is set.
    virtual HRESULT GetSampleTime(LONGLONG* time) = 0;
    virtual HRESULT SetSampleTime(LONGLONG time) = 0;
};

HRESULT MFCreateSample(IMFSample** sample);

// A sample's capture metadata: an IMFAttributes (as IUnknown) holding the metadata items.
inline constexpr GUID MFSampleExtension_CaptureMetadata = winapi::guid("0d181995-d7fa-41dd-9506-9105289ec180");
// Among the capture metadata: the camera's raw metadata item (an IMFMediaBuffer, as IUnknown).
inline constexpr GUID MF_CAPTURE_METADATA_FRAME_RAWSTREAM = winapi::guid("c88bc33a-934f-469c-8de5-511abd9bc948");
