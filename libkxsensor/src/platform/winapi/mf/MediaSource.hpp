#pragma once

// Device sources: a camera opened for capture. A source also offers the camera's controls
// (IAMCameraControl, IAMVideoProcAmp, when the camera has them) and its topology
// (IKsTopologyInfo) through QueryInterface.

#include "platform/winapi/mf/Attributes.hpp"

struct IMFMediaSource : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = winapi::guid("7be2deef-9bc3-446a-85e1-4dc41868be1f");

    // Stops the source: its streams end and every later request fails with MF_E_SHUTDOWN. A
    // second Shutdown gives MF_E_SHUTDOWN too.
    virtual HRESULT Shutdown() = 0;
};

// Opens the source that the attributes name: MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE must be
// MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID and MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK
// the link of a source of the current host, compared without regard to case. An unknown link
// gives HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); a camera that is gone
// HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED).
HRESULT MFCreateDeviceSource(IMFAttributes* attributes, IMFMediaSource** source);
