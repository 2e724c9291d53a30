#pragma once

// Device setup classes, device-interface classes and kernel-streaming categories.

#include "platform/winapi/base/Guid.hpp"

// Setup classes of device nodes.
inline constexpr GUID GUID_DEVCLASS_IMAGE = winapi::guid("6bdd1fc6-810f-11d0-bec7-08002be2092f");
inline constexpr GUID GUID_DEVCLASS_CAMERA = winapi::guid("ca3e7ab9-b4c3-4ae6-8251-579ef933890f");
// The stand-in's own identifiers for the classes of USB hubs and controllers, HID and WinUSB devices.
inline constexpr GUID GUID_DEVCLASS_USB = winapi::guid("89cbcee4-1fff-4363-8c6d-efb42b84c872");
inline constexpr GUID GUID_DEVCLASS_HIDCLASS = winapi::guid("bd654dfb-40d2-4de9-972e-382cba9096e5");
inline constexpr GUID GUID_DEVCLASS_USBDEVICE = winapi::guid("0a794adf-308b-4a41-9c68-89a8d0631575");

// Device-interface classes.
inline constexpr GUID GUID_DEVINTERFACE_USB_DEVICE = winapi::guid("a5dcbf10-6530-11d2-901f-00c04fb951ed");
inline constexpr GUID GUID_DEVINTERFACE_USB_HUB = winapi::guid("f18a0e88-c30c-11d0-8815-00a0c906bed8");
inline constexpr GUID GUID_DEVINTERFACE_HID = winapi::guid("4d1e55b2-f16f-11cf-88cb-001111000030");

// Kernel-streaming categories, under which capture sources are listed.
inline constexpr GUID KSCATEGORY_CAPTURE = winapi::guid("65e8773d-8f56-11d0-a3b9-00a0c9223196");
inline constexpr GUID KSCATEGORY_VIDEO_CAMERA = winapi::guid("e5323777-f976-4f5b-9b55-b94699c46e44");
inline constexpr GUID KSCATEGORY_SENSOR_CAMERA = winapi::guid("24e552d7-6523-47f7-a647-d3465bf1f5ca");
