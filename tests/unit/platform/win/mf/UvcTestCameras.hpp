#pragma once

// Emulated cameras for the UVC device tests: a Quilo2 camera whose depth function (mi 0) can
// be given other media types or streams; and the message of what a call raises.

#include <string>
#include <vector>

#include "kxemu/CameraDescription.hpp"
#include "kxtest/ErrorOf.hpp"
#include "platform/pal/UvcDevice.hpp"

namespace libkxsensor::pal::uvctest {

inline const kxemu::UsbLocation kLocation{1, {3}};

inline kxemu::MediaType type(const char* code, uint32_t width, uint32_t height, uint32_t fps = 30,
                             uint32_t denominator = 1) {
    return kxemu::MediaType{.fourcc = kxemu::fourccCode(code),
                            .width = width,
                            .height = height,
                            .fpsNumerator = fps,
                            .fpsDenominator = denominator};
}

inline StreamProfile profile(const char* code, uint32_t width, uint32_t height, uint32_t fps = 30) {
    return StreamProfile{width, height, fps, kxemu::fourccCode(code)};
}

// A Quilo2 camera whose depth function streams the given media types (and further streams).
inline kxemu::CameraDescription cameraWithDepthTypes(std::vector<kxemu::MediaType> types,
                                                     std::vector<std::vector<kxemu::MediaType>> moreStreams = {}) {
    kxemu::CameraDescription camera = kxemu::quilo2Camera(kLocation);
    camera.devices[0].uvc[0].mediaTypes = std::move(types);
    camera.devices[0].uvc[0].moreStreams = std::move(moreStreams);
    return camera;
}

// Small frames at a high rate keep tests quick.
inline kxemu::CameraDescription quickCamera() {
    return cameraWithDepthTypes({type("Y16", 64, 48, 100), type("YUY2", 64, 48, 100), type("Y16", 32, 24, 50)},
                                {{type("Y8", 16, 8, 100)}});
}

using kxtest::errorOf;

}  // namespace libkxsensor::pal::uvctest
