#pragma once

// The compiled-in switch of the UVC sample delivery: when on, the host time stamp of every raw
// frame is logged. Off, and nothing turns it on; the device defaults (KXIniConfig) carry this
// value, so the platform reads it here without reaching up into the device layer.

namespace libkxsensor::pal {

inline constexpr bool kTimestampDebug = false;

}  // namespace libkxsensor::pal
