// The camera-parameter block (structured data 1001) cut into the public records, and the
// corrections of those records for mirrored images.
#pragma once

#include <cstdint>

#include <kavrix/KXTypes.h>

namespace libkxsensor {

// The bytes of the block the readers use; the device may send more.
inline constexpr uint32_t kCameraParameterSize = 136;

enum class CameraSide { Depth, Color };

// `block` holds at least kCameraParameterSize bytes, little-endian.
KXCameraIntrinsic intrinsicOf(const uint8_t* block, CameraSide side);
KXCameraDistortion distortionOf(const uint8_t* block, CameraSide side);
KXD2CTransform transformOf(const uint8_t* block);

// cx = width - cx - 1.
KXCameraIntrinsic mirrorIntrinsic(KXCameraIntrinsic intrinsic);
// p2 = -p2.
KXCameraDistortion mirrorDistortion(KXCameraDistortion distortion);
// Rotation elements 1, 2, 3 and 6 and translation element 0 change sign.
KXD2CTransform mirrorD2CTransform(KXD2CTransform transform);

}  // namespace libkxsensor
