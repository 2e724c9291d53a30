#pragma once

// Media samples: the buffers of a frame, and attributes such as the capture metadata a camera
// attaches to it.

#include "platform/winapi/mf/Attributes.hpp"
#include "platform/winapi/mf/MediaBuffer.hpp"

struct IMFSample : IMFAttributes {
    using Base = IMFAttributes;
    static constexpr IID iid = winapi::guid("f70bb6c2-7cc3-4991-abed-9ee331a8e87c");

    // E_INVALIDARG for an index beyond the list.
    virtual HRESULT GetBufferByIndex(DWORD index, IMFMediaBuffer** buffer) = 0;
};

// A sample's capture metadata: an IMFAttributes (as IUnknown) holding the metadata items.
inline constexpr GUID MFSampleExtension_CaptureMetadata = winapi::guid("0d181995-d7fa-41dd-9506-9105289ec180");
// Among the capture metadata: the camera's raw metadata item (an IMFMediaBuffer, as IUnknown).
inline constexpr GUID MF_CAPTURE_METADATA_FRAME_RAWSTREAM = winapi::guid("c88bc33a-934f-469c-8de5-511abd9bc948");
