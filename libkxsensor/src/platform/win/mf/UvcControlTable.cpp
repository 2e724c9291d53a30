#include "platform/win/mf/UvcControlTable.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/winapi/dshow/CameraControls.hpp"

namespace libkxsensor::pal {

namespace {

constexpr double kLibraryUnitsPerSecond = 10000.0;

template <size_t N>
std::optional<ControlRow> find(const std::array<ControlRow, N>& rows, uint32_t control) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const ControlRow& r) { return r.control == control; });
    return row == rows.end() ? std::nullopt : std::optional<ControlRow>(*row);
}

}  // namespace

const std::array<ControlRow, 11> processingUnitRows = {{
    {2005, VideoProcAmp_Brightness, false},
    {2009, VideoProcAmp_Contrast, false},
    {2014, VideoProcAmp_Hue, false},
    {2008, VideoProcAmp_Saturation, false},
    {2006, VideoProcAmp_Sharpness, false},
    {2010, VideoProcAmp_Gamma, false},
    {2004, VideoProcAmp_WhiteBalance, false},
    {kAutoWhiteBalanceControl, VideoProcAmp_WhiteBalance, true},
    {2013, VideoProcAmp_BacklightCompensation, false},
    {2002, VideoProcAmp_Gain, false},
    {2015, VideoProcAmp_PowerLineFrequency, false},
}};

const std::array<ControlRow, 2> cameraTerminalRows = {{
    {kRollControl, CameraControl_Roll, false},
    {kExposurePriorityControl, CameraControl_ExposurePriority, false},
}};

std::optional<ControlRow> processingUnitRow(uint32_t control) { return find(processingUnitRows, control); }

std::optional<ControlRow> cameraTerminalRow(uint32_t control) { return find(cameraTerminalRows, control); }

int32_t exposureToLibrary(LONG cameraValue) {
    // The camera's value may be anything: results beyond int32 saturate.
    const double value = std::trunc(std::pow(2.0, cameraValue) * kLibraryUnitsPerSecond);
    return static_cast<int32_t>(std::min(value, static_cast<double>(INT32_MAX)));
}

LONG exposureToCamera(int32_t libraryValue) {
    return static_cast<LONG>(std::trunc(std::log(libraryValue / kLibraryUnitsPerSecond) / std::log(2.0)));
}

}  // namespace libkxsensor::pal
