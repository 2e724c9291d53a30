// The camera families of the pipeline tests, with small frames, and the devices opened over them.
#include "CameraFamilies.hpp"

#include <gtest/gtest.h>

#include "core/device/BellwickUvcDevice.hpp"
#include "core/device/Quilo2Device.hpp"
#include "core/device/QuiloUvcDevice.hpp"
#include "core/device/TofDeviceInfo.hpp"
#include "core/device/TofUvcDevice.hpp"

namespace kxtest {

using namespace libkxsensor;

namespace {

// Supplies the table of camera families the pipeline tests run over and the helpers they share.
// Each row of the table pairs a camera description with a function that opens a device for it. The
// media types in every description are replaced by two small ones, so the tests can build the same
// types to predict profiles and pixels. A test first makes an emulated platform from the row's
// description and then hands that platform to the row's open function.
kxemu::CameraDescription withSmallFrames(kxemu::CameraDescription camera) {
    for (kxemu::UsbDeviceDescription& device : camera.devices) {
        for (kxemu::UvcFunction& function : device.uvc) {
            function.mediaTypes = smallMediaTypes(function.role);
        }
    }
    return camera;
}

// Fits devices whose constructor takes the platform's matched camera as it is; openTof exists
// because its record has to be put together by hand.
template <class Device>
std::shared_ptr<IDevice> openFamily(const std::shared_ptr<EmulatedPlatform>& platform) {
    return std::make_shared<Device>(nullptr, platform, platform->matchedCamera());
}

// The stand-in platform lists no HID interface: the record names one the platform cannot open,
// so the camera streams without its motion sensors.
std::shared_ptr<IDevice> openTof(const std::shared_ptr<EmulatedPlatform>& platform) {
    pal::HidDeviceInfo hid;
    hid.mi = 7;
    auto info = std::make_shared<TofDeviceInfo>(platform->queryUvcDeviceInfo(), platform->queryUsbDeviceInfo(),
                                                std::vector<pal::HidDeviceInfo>{hid});
    return std::make_shared<TofUvcDevice>(nullptr, platform, info);
}

}  // namespace

void PrintTo(const CameraFamily& family, std::ostream* out) { *out << family.name; }

std::vector<CameraFamily> cameraFamilies() {
    return {
        {"Quilo", withSmallFrames(kxemu::quiloCamera({1, {2}}, "QL0001")), openFamily<QuiloUvcDevice>, true},
        {"Quilo2", withSmallFrames(kxemu::quilo2Camera({1, {3}}, "QII0001")), openFamily<Quilo2Device>, false},
        {"Tof", withSmallFrames(kxemu::tofCamera({1, {4}}, "TOF0001")), openTof, false},
        {"Bellwick", withSmallFrames(kxemu::bellwickCamera({1, {5}}, "BW0001")), openFamily<BellwickUvcDevice>, false},
    };
}

std::string familyName(const testing::TestParamInfo<CameraFamily>& info) { return info.param.name; }

std::vector<kxemu::MediaType> smallMediaTypes(kxemu::UvcRole role) {
    // Every role but Color gets Y16, so depth and IR functions share one format.
    const uint32_t code = kxemu::fourccCode(role == kxemu::UvcRole::Color ? "YUY2" : "Y16");
    std::vector<kxemu::MediaType> types;
    // The order matters: tests pick index 0 for 30 fps and index 1 for 60 fps.
    for (const uint32_t fps : {30u, 60u}) {
        types.push_back(kxemu::MediaType{.fourcc = code, .width = 64, .height = 40, .fpsNumerator = fps});
    }
    return types;
}

bool setWithEveryStream(Pipeline& pipeline) {
    // Early sets may lack a stream, so up to 30 are tried; a single wait that yields null ends the
    // search at once.
    for (int i = 0; i < 30; ++i) {
        FrameSet* set = pipeline.waitForFrame(5000);
        if (set == nullptr) {
            return false;
        }
        const bool every =
            set->findFrame(KX_FRAME_COLOR) && set->findFrame(KX_FRAME_DEPTH) && set->findFrame(KX_FRAME_IR);
        // The set is released on both outcomes, after the last look at its frames.
        set->release();
        if (every) {
            return true;
        }
    }
    return false;
}

}  // namespace kxtest
