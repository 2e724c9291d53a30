#pragma once

// Listing the device sources of the current host. Every call lists afresh and may run on any
// thread.

#include "platform/winapi/mf/Attributes.hpp"

// The attributes must name MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE. For video capture, an
// MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_CATEGORY selects the sources registered under that
// category; without one the video-camera sources are listed (sensor cameras that are not also
// video cameras are not). Each activation object carries the source's friendly name, symbolic
// link, source type and the category it was listed under. The array is CoTaskMemAlloc'ed (null
// when there are no sources); the caller releases every object and frees the array.
HRESULT MFEnumDeviceSources(IMFAttributes* attributes, IMFActivate*** activates, UINT32* count);
