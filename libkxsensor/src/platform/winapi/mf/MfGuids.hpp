#pragma once

// Attribute keys and values of Media Foundation device sources. The identifiers are the
// stand-in's own; only code in this process compares them.

#include "platform/winapi/base/Guid.hpp"

inline constexpr GUID MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE = winapi::guid("03c4ea75-fbdd-4a32-ba52-ce96f34bfa75");
inline constexpr GUID MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID =
    winapi::guid("7a080545-ba44-463a-95ee-b43ece51609f");
inline constexpr GUID MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_AUDCAP_GUID =
    winapi::guid("d50adeaa-3ba5-4fc9-b8d2-640f13fae866");
inline constexpr GUID MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_CATEGORY =
    winapi::guid("8a9064b6-b7ef-4c48-91db-7d62a8032cac");
inline constexpr GUID MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK =
    winapi::guid("5dc65881-957a-4a30-8d78-f51a74930e7c");
inline constexpr GUID MF_DEVSOURCE_ATTRIBUTE_FRIENDLY_NAME = winapi::guid("2b786e13-a7ab-473e-b0fb-3d4266ff90a0");
