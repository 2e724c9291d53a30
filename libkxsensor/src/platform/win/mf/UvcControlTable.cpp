// The look-up of UVC controls in their tables, and the exposure conversions.
#include "platform/win/mf/UvcControlTable.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include <kavrix/KXTypes.h>

#include "platform/winapi/dshow/CameraControls.hpp"

namespace libkxsensor::pal {

namespace {

// Maps library control ids to DirectShow properties through two small tables and converts exposure
// between a base-2 logarithm of seconds and linear units. The row functions search linearly and
// return a copy of the first match, or nothing for an unknown id.
constexpr double kLibraryUnitsPerSecond = 10000.0;

template <size_t N>
std::optional<ControlRow> find(const std::array<ControlRow, N>& rows, uint32_t control) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const ControlRow& r) { return r.control == control; });
    return row == rows.end() ? std::nullopt : std::optional<ControlRow>(*row);
}

}  // namespace

// White balance has two rows on one property: one carries the value, the other its automatic mode.
const std::array<ControlRow, 11> processingUnitRows = {{
    {KX_SENSOR_PROPERTY_BRIGHTNESS_INT, VideoProcAmp_Brightness, false},
    {KX_SENSOR_PROPERTY_CONTRAST_INT, VideoProcAmp_Contrast, false},
    {KX_SENSOR_PROPERTY_HUE_INT, VideoProcAmp_Hue, false},
    {KX_SENSOR_PROPERTY_SATURATION_INT, VideoProcAmp_Saturation, false},
    {KX_SENSOR_PROPERTY_SHARPNESS_INT, VideoProcAmp_Sharpness, false},
    {KX_SENSOR_PROPERTY_GAMMA_INT, VideoProcAmp_Gamma, false},
    {KX_SENSOR_PROPERTY_WHITE_BALANCE_INT, VideoProcAmp_WhiteBalance, false},
    {KX_SENSOR_PROPERTY_ENABLE_AUTO_WHITE_BALANCE_BOOL, VideoProcAmp_WhiteBalance, true},
    {KX_SENSOR_PROPERTY_BACKLIGHT_COMPENSATION_INT, VideoProcAmp_BacklightCompensation, false},
    {KX_SENSOR_PROPERTY_GAIN_INT, VideoProcAmp_Gain, false},
    {KX_SENSOR_PROPERTY_POWER_LINE_FREQUENCY_INT, VideoProcAmp_PowerLineFrequency, false},
}};

const std::array<ControlRow, 2> cameraTerminalRows = {{
    {KX_SENSOR_PROPERTY_ROLL_INT, CameraControl_Roll, false},
    {KX_SENSOR_PROPERTY_AUTO_EXPOSURE_PRIORITY_INT, CameraControl_ExposurePriority, false},
}};

std::optional<ControlRow> processingUnitRow(uint32_t control) { return find(processingUnitRows, control); }

std::optional<ControlRow> cameraTerminalRow(uint32_t control) { return find(cameraTerminalRows, control); }

// For example, -5 is 1/32 second, or 312.5 units, and gives 312. Values of -14 and below give 0,
// and 18 and above saturate.
int32_t exposureToLibrary(LONG cameraValue) {
    // The camera's value may be anything: results beyond int32 saturate.
    const double value = std::trunc(std::pow(2.0, cameraValue) * kLibraryUnitsPerSecond);
    return static_cast<int32_t>(std::min(value, static_cast<double>(INT32_MAX)));
}

// Whole powers of two are all the camera can take, so a round trip may change the value: 100
// becomes -6, which reads back as 156. A value of 0 has no logarithm; setPu refuses it before
// calling this.
LONG exposureToCamera(int32_t libraryValue) {
    return static_cast<LONG>(std::trunc(std::log(libraryValue / kLibraryUnitsPerSecond) / std::log(2.0)));
}

}  // namespace libkxsensor::pal
