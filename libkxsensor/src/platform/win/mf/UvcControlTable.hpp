#pragma once

// How the library's sensor property ids map onto the DirectShow controls of a UVC function.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/winapi/base/WinTypes.hpp"

namespace libkxsensor::pal {

inline constexpr uint32_t kAutoExposureControl = 2000;
inline constexpr uint32_t kExposureControl = 2001;
inline constexpr uint32_t kAutoWhiteBalanceControl = 2003;
inline constexpr uint32_t kRollControl = 2011;
inline constexpr uint32_t kExposurePriorityControl = 2012;

// One control of a processing unit or camera terminal: the property it drives and whether the
// control is that property's automatic-mode switch.
struct ControlRow {
    uint32_t control;
    LONG property;
    bool autoSwitch;
};

// The processing-unit rows, in lookup order.
extern const std::array<ControlRow, 11> processingUnitRows;
// The camera-terminal rows (the exposure pair is looked up before either table).
extern const std::array<ControlRow, 2> cameraTerminalRows;

std::optional<ControlRow> processingUnitRow(uint32_t control);
std::optional<ControlRow> cameraTerminalRow(uint32_t control);

// Camera exposure (base-2 logarithm of seconds) to the library's units of 100 microseconds,
// and back; both truncate toward zero. The library value must be positive.
int32_t exposureToLibrary(LONG cameraValue);
LONG exposureToCamera(int32_t libraryValue);

}  // namespace libkxsensor::pal
