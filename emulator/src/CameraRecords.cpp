/*
 * Builds the byte records that a camera's command state hands out, along with a default set of
 * camera parameters to fill them. Each record is a plain run of little-endian fields with no names
 * or lengths inside, so the order of the append calls is the layout. The functions share no state
 * and return a new vector on every call.
 */
#include "kxemu/CameraRecords.hpp"

#include "LittleEndian.hpp"

namespace kxemu {

namespace {

template <size_t N>
void appendFloats(std::vector<uint8_t>& out, const std::array<float, N>& values) {
    for (float value : values) {
        appendF32(out, value);
    }
}

}  // namespace

CameraParameters defaultCameraParameters(uint32_t depthWidth, uint32_t depthHeight, uint32_t colorWidth,
                                         uint32_t colorHeight) {
    // Puts the optical centre half a pixel past the middle of the image: a width of 640 gives
    // 320.5 and a height of 480 gives 240.5.
    const auto half = [](uint32_t size) { return static_cast<float>(size) / 2 + 0.5f; };
    return CameraParameters{
        .depthIntrinsics = {580.25f, 581.5f, half(depthWidth), half(depthHeight)},
        .colorIntrinsics = {1050.75f, 1051.25f, half(colorWidth), half(colorHeight)},
        .rotation = {0.9999f, 0.0021f, -0.0107f, -0.0022f, 0.9998f, 0.0043f, 0.0106f, -0.0044f, 0.9997f},
        .translation = {-25.125f, 0.375f, 1.25f},
        .depthDistortion = {-0.125f, 0.0625f, 0.0011f, -0.0023f, 0.0156f},
        .colorDistortion = {0.1f, -0.2f, 0.0031f, 0.0047f, 0.05f},
        .colorWidth = colorWidth,
        .colorHeight = colorHeight,
        .depthWidth = depthWidth,
        .depthHeight = depthHeight};
}

std::vector<uint8_t> cameraParameterRecord(const CameraParameters& parameters) {
    std::vector<uint8_t> record;
    // Only saves reallocations. The length of the record comes from what is appended, not from
    // this constant.
    record.reserve(kCameraParametersSize);
    appendFloats(record, parameters.depthIntrinsics);
    appendFloats(record, parameters.colorIntrinsics);
    appendFloats(record, parameters.rotation);
    appendFloats(record, parameters.translation);
    appendFloats(record, parameters.depthDistortion);
    appendFloats(record, parameters.colorDistortion);
    // The colour size comes before the depth size here, although the intrinsics and distortions
    // above go depth first.
    for (uint32_t size :
         {parameters.colorWidth, parameters.colorHeight, parameters.depthWidth, parameters.depthHeight}) {
        appendU32(record, size);
    }
    return record;
}

std::vector<uint8_t> extensionParamsRecord(const std::array<float, 4>& values) {
    std::vector<uint8_t> record;
    appendFloats(record, values);
    return record;
}

std::vector<uint8_t> deviceStateRecord(uint32_t code) {
    // Every byte starts as the low byte of the code, then the first four are overwritten with the
    // full value. Code 0x0102 gives 02 01 00 00 followed by 02 up to the end.
    std::vector<uint8_t> record(kDeviceStateSize, static_cast<uint8_t>(code));
    putU32(record.data(), code);
    return record;
}

std::vector<uint8_t> temperatureCompensationRecord(const std::array<uint8_t, 16>& parameters) {
    std::vector<uint8_t> record;
    // Three 32-bit words come first, so the 16 parameter bytes start at offset 12 and the record
    // is 28 bytes long.
    appendU32(record, 1);
    appendU32(record, 0);
    appendU32(record, 0);
    record.insert(record.end(), parameters.begin(), parameters.end());
    return record;
}

}  // namespace kxemu
