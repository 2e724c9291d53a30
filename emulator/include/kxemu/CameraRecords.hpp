#pragma once

// Records the Quilo families' depth processors keep beside their version record: the
// camera-parameter block, the extension parameters, the device state and the temperature
// compensation block, in the layouts the cameras send.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kxemu {

inline constexpr uint32_t kCameraParametersId = 1001;
inline constexpr uint32_t kExtensionParamsId = 1005;
inline constexpr uint32_t kDeviceStateId = 1025;
inline constexpr uint32_t kTemperatureCompensationId = 4015;  // raw data
inline constexpr uint32_t kDepthUnitProperty = 75;
inline constexpr size_t kCameraParametersSize = 136;
inline constexpr size_t kDeviceStateSize = 260;

struct CameraParameters {
    std::array<float, 4> depthIntrinsics{};  // fx, fy, cx, cy
    std::array<float, 4> colorIntrinsics{};
    std::array<float, 9> rotation{};  // depth to colour, row by row
    std::array<float, 3> translation{};
    std::array<float, 5> depthDistortion{};  // k1, k2, p1, p2, k3
    std::array<float, 5> colorDistortion{};
    uint32_t colorWidth = 0;
    uint32_t colorHeight = 0;
    uint32_t depthWidth = 0;
    uint32_t depthHeight = 0;
};

// Distinct values in every field, the principal points near the image centres.
CameraParameters defaultCameraParameters(uint32_t depthWidth, uint32_t depthHeight, uint32_t colorWidth,
                                         uint32_t colorHeight);

// The fields in order, little-endian: kCameraParametersSize bytes.
std::vector<uint8_t> cameraParameterRecord(const CameraParameters& parameters);

// Four floats: baseline factor, a value the host does not use, reference distance, pixel size.
std::vector<uint8_t> extensionParamsRecord(const std::array<float, 4>& values);

// The state code and 256 data bytes that carry the code's low byte.
std::vector<uint8_t> deviceStateRecord(uint32_t code);

// The words 1, 0, 0 and the 16 parameter bytes.
std::vector<uint8_t> temperatureCompensationRecord(const std::array<uint8_t, 16>& parameters);

}  // namespace kxemu
