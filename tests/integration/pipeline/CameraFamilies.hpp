// The camera families the pipeline tests run over, with small frames so that sanitizer runs
// keep up, and what they share.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "core/device/IDevice.hpp"
#include "kxemu/CameraDescription.hpp"
#include "kxtest/EmulatedPlatform.hpp"
#include "pipeline/Pipeline.hpp"

namespace kxtest {

struct CameraFamily {
    const char* name;
    kxemu::CameraDescription camera;  // every UVC function streams 64 x 40 frames at 30, then 60 fps
    // The family's device class over the platform of the camera, without a manager.
    std::shared_ptr<libkxsensor::IDevice> (*open)(const std::shared_ptr<EmulatedPlatform>& platform);
    bool frameSyncRefused;  // the product id is one of the two that cannot sync frames
};

void PrintTo(const CameraFamily& family, std::ostream* out);
std::vector<CameraFamily> cameraFamilies();
std::string familyName(const testing::TestParamInfo<CameraFamily>& info);

// The small media types of a function of the role.
std::vector<kxemu::MediaType> smallMediaTypes(kxemu::UvcRole role);

// Waits for sets until one holds a colour, a depth and an IR frame.
bool setWithEveryStream(libkxsensor::Pipeline& pipeline);

}  // namespace kxtest
