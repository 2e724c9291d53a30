// The library's version, as both public interfaces report it; the numbers come from the project.
#pragma once

namespace libkxsensor::api {

inline constexpr int kMajorVersion = KX_VERSION_MAJOR;
inline constexpr int kMinorVersion = KX_VERSION_MINOR;
inline constexpr int kPatchVersion = KX_VERSION_PATCH;
inline constexpr int kVersion = kMajorVersion * 10000 + kMinorVersion * 100 + kPatchVersion;

}  // namespace libkxsensor::api
