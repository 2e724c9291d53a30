// kx::Version: the same numbers as the flat version queries.
#include <kavrix/Version.hpp>

#include "impl/Version.hpp"

namespace kx {

int Version::major() { return libkxsensor::api::kMajorVersion; }

int Version::minor() { return libkxsensor::api::kMinorVersion; }

int Version::patch() { return libkxsensor::api::kPatchVersion; }

int Version::version() { return libkxsensor::api::kVersion; }

}  // namespace kx
