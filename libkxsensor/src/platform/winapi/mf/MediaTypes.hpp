#pragma once

// Media types: attribute stores that describe a stream's format. Sizes and ratios are packed
// into 64-bit values, the first number in the upper 32 bits.

#include "platform/winapi/base/Guid.hpp"
#include "platform/winapi/mf/Attributes.hpp"

struct IMFMediaType : IMFAttributes {
    using Base = IMFAttributes;
    static constexpr IID iid = winapi::guid("ae092787-0450-4dcb-be02-bc23d0d2311f");
};

HRESULT MFCreateMediaType(IMFMediaType** mediaType);

inline constexpr GUID MF_MT_MAJOR_TYPE = winapi::guid("c4c016a7-8a9f-44fa-b1e2-8ad8ffb7ee07");
inline constexpr GUID MF_MT_SUBTYPE = winapi::guid("07139d83-dfd7-4004-9f27-99c7a2debb00");
inline constexpr GUID MF_MT_FRAME_SIZE = winapi::guid("5167d1ab-e92b-4854-b2a5-c6e12f869ac5");
inline constexpr GUID MF_MT_FRAME_RATE = winapi::guid("7a687620-866e-4bef-bb26-8d378d4d56e9");
inline constexpr GUID MF_MT_FRAME_RATE_RANGE_MIN = winapi::guid("3583ae44-324a-4e16-a1ed-18794eefa10e");
inline constexpr GUID MF_MT_FRAME_RATE_RANGE_MAX = winapi::guid("e42131f3-5094-4e74-a737-4c031ec054c9");
inline constexpr GUID MFMediaType_Video = winapi::guid("0d3f847d-b176-4d15-9b48-734e07164a6d");

inline HRESULT MFGetAttributeSize(IMFAttributes* attributes, REFGUID key, UINT32* width, UINT32* height) {
    UINT64 packed = 0;
    const HRESULT hr = attributes->GetUINT64(key, &packed);
    if (SUCCEEDED(hr)) {
        *width = static_cast<UINT32>(packed >> 32);
        *height = static_cast<UINT32>(packed);
    }
    return hr;
}

inline HRESULT MFGetAttributeRatio(IMFAttributes* attributes, REFGUID key, UINT32* numerator, UINT32* denominator) {
    return MFGetAttributeSize(attributes, key, numerator, denominator);
}

inline HRESULT MFSetAttributeSize(IMFAttributes* attributes, REFGUID key, UINT32 width, UINT32 height) {
    return attributes->SetUINT64(key, static_cast<UINT64>(width) << 32 | height);
}

inline HRESULT MFSetAttributeRatio(IMFAttributes* attributes, REFGUID key, UINT32 numerator, UINT32 denominator) {
    return MFSetAttributeSize(attributes, key, numerator, denominator);
}

namespace winapi {

// The video subtype whose first field is `data1`: a four-character code stored first character
// first, or a Direct3D format number.
constexpr GUID videoSubtype(DWORD data1) {
    return GUID{data1, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

}  // namespace winapi
