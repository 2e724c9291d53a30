#pragma once

// How the library's sensor property ids map onto the DirectShow controls of a UVC function.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/winapi/base/WinTypes.hpp"

namespace libkxsensor::pal {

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
