#pragma once

// The controls of a UVC camera terminal (IAMCameraControl) and processing unit
// (IAMVideoProcAmp), offered by a video device source. Values are 32-bit; flags say whether a
// control runs automatically or takes the value set.

#include "platform/winapi/com/Unknown.hpp"

inline constexpr LONG CameraControl_Flags_Auto = 0x1;
inline constexpr LONG CameraControl_Flags_Manual = 0x2;
inline constexpr LONG VideoProcAmp_Flags_Auto = 0x1;
inline constexpr LONG VideoProcAmp_Flags_Manual = 0x2;

// Camera-terminal properties. Exposure is a base-2 logarithm of seconds.
enum CameraControlProperty : LONG {
    CameraControl_Pan = 0,
    CameraControl_Tilt = 1,
    CameraControl_Roll = 2,
    CameraControl_Zoom = 3,
    CameraControl_Exposure = 4,
    CameraControl_Iris = 5,
    CameraControl_Focus = 6,
    // The kernel-streaming number of the exposure-priority control.
    CameraControl_ExposurePriority = 19,
};

// Processing-unit properties.
enum VideoProcAmpProperty : LONG {
    VideoProcAmp_Brightness = 0,
    VideoProcAmp_Contrast = 1,
    VideoProcAmp_Hue = 2,
    VideoProcAmp_Saturation = 3,
    VideoProcAmp_Sharpness = 4,
    VideoProcAmp_Gamma = 5,
    VideoProcAmp_ColorEnable = 6,
    VideoProcAmp_WhiteBalance = 7,
    VideoProcAmp_BacklightCompensation = 8,
    VideoProcAmp_Gain = 9,
    // The kernel-streaming number of the power-line frequency control.
    VideoProcAmp_PowerLineFrequency = 13,
};

// A property the device lacks gives HRESULT_FROM_WIN32(ERROR_NOT_FOUND); a value outside the
// range E_INVALIDARG; a device that cannot answer now HRESULT_FROM_WIN32(ERROR_NOT_READY).
struct IAMCameraControl : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = winapi::guid("f05da08a-9cca-4ea3-8b7f-e8f35899fef5");

    virtual HRESULT GetRange(LONG property, LONG* min, LONG* max, LONG* steppingDelta, LONG* defaultValue,
                             LONG* capsFlags) = 0;
    virtual HRESULT Set(LONG property, LONG value, LONG flags) = 0;
    virtual HRESULT Get(LONG property, LONG* value, LONG* flags) = 0;
};

struct IAMVideoProcAmp : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = winapi::guid("2b6ba61d-8ebb-4d59-98fe-cb7583f3c7c8");

    virtual HRESULT GetRange(LONG property, LONG* min, LONG* max, LONG* steppingDelta, LONG* defaultValue,
                             LONG* capsFlags) = 0;
    virtual HRESULT Set(LONG property, LONG value, LONG flags) = 0;
    virtual HRESULT Get(LONG property, LONG* value, LONG* flags) = 0;
};
