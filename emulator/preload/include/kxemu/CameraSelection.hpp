#pragma once

// The cameras a program gets from the emulator's preload library, read from a text such as
// "quilo,quilo2::QII0042,tof:0x0638" (environment variable KX_EMULATED_CAMERAS). Each
// comma-separated entry is family[:product id[:serial]]: the family one of quilo, quilo2, tof,
// bellwick, boot; the product id in hexadecimal (0x optional), empty for the family's default;
// the serial empty for a default made from the family and its count in the list. Camera n (from
// 0) hangs on port n + 1 of bus 1.

#include <cstddef>
#include <string_view>
#include <vector>

#include "kxemu/CameraDescription.hpp"

namespace kxemu {

inline constexpr const char* kCameraSelectionVariable = "KX_EMULATED_CAMERAS";
inline constexpr size_t kMaxSelectedCameras = 32;

// Raises std::invalid_argument, naming the entry, for an unknown family, a product id that is not
// hexadecimal or not 16-bit, a serial on a boot-loader camera (it has none), an empty entry, or
// more than kMaxSelectedCameras entries.
std::vector<CameraDescription> parseCameraSelection(std::string_view text);

}  // namespace kxemu
