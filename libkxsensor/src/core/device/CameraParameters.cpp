#include "core/device/CameraParameters.hpp"

#include <initializer_list>

#include "common/LittleEndian.hpp"

namespace libkxsensor {

namespace {

constexpr uint32_t kDepthIntrinsicOffset = 0;
constexpr uint32_t kColorIntrinsicOffset = 16;
constexpr uint32_t kRotationOffset = 32;
constexpr uint32_t kTranslationOffset = 68;
constexpr uint32_t kDepthDistortionOffset = 80;
constexpr uint32_t kColorDistortionOffset = 100;
constexpr uint32_t kColorSizeOffset = 120;
constexpr uint32_t kDepthSizeOffset = 128;

// The resolution fields are 32-bit; their low 16 bits count.
int16_t dimensionAt(const uint8_t* block, uint32_t offset) { return static_cast<int16_t>(readU32(block + offset)); }

}  // namespace

KXCameraIntrinsic intrinsicOf(const uint8_t* block, CameraSide side) {
    const uint32_t values = side == CameraSide::Depth ? kDepthIntrinsicOffset : kColorIntrinsicOffset;
    const uint32_t size = side == CameraSide::Depth ? kDepthSizeOffset : kColorSizeOffset;
    return KXCameraIntrinsic{.fx = readF32(block + values),
                             .fy = readF32(block + values + 4),
                             .cx = readF32(block + values + 8),
                             .cy = readF32(block + values + 12),
                             .width = dimensionAt(block, size),
                             .height = dimensionAt(block, size + 4)};
}

KXCameraDistortion distortionOf(const uint8_t* block, CameraSide side) {
    // Stored as k1, k2, p1, p2, k3.
    const uint8_t* values = block + (side == CameraSide::Depth ? kDepthDistortionOffset : kColorDistortionOffset);
    return KXCameraDistortion{.k1 = readF32(values),
                              .k2 = readF32(values + 4),
                              .k3 = readF32(values + 16),
                              .k4 = 0,
                              .k5 = 0,
                              .k6 = 0,
                              .p1 = readF32(values + 8),
                              .p2 = readF32(values + 12)};
}

KXD2CTransform transformOf(const uint8_t* block) {
    KXD2CTransform transform{};
    for (int i = 0; i < 9; ++i) {
        transform.rot[i] = readF32(block + kRotationOffset + 4 * i);
    }
    for (int i = 0; i < 3; ++i) {
        transform.trans[i] = readF32(block + kTranslationOffset + 4 * i);
    }
    return transform;
}

KXCameraIntrinsic mirrorIntrinsic(KXCameraIntrinsic intrinsic) {
    intrinsic.cx = static_cast<float>(static_cast<double>(intrinsic.width) - intrinsic.cx - 1);
    return intrinsic;
}

KXCameraDistortion mirrorDistortion(KXCameraDistortion distortion) {
    distortion.p2 = -distortion.p2;
    return distortion;
}

KXD2CTransform mirrorD2CTransform(KXD2CTransform transform) {
    for (int i : {1, 2, 3, 6}) {
        transform.rot[i] = -transform.rot[i];
    }
    transform.trans[0] = -transform.trans[0];
    return transform;
}

}  // namespace libkxsensor
