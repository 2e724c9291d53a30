// The version queries of the flat interface.
#include <kavrix/KavrixSDK.h>

#include "impl/Version.hpp"

extern "C" {

int kx_get_version(void) { return libkxsensor::api::kVersion; }
int kx_get_major_version(void) { return libkxsensor::api::kMajorVersion; }
int kx_get_minor_version(void) { return libkxsensor::api::kMinorVersion; }
int kx_get_patch_version(void) { return libkxsensor::api::kPatchVersion; }

}  // extern "C"
