// The camera-parameter readers: the block cut into intrinsics, distortion and the depth-to-colour
// transform, and their corrections for mirrored images.
#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestDevice.hpp"
#include "core/device/CameraParameters.hpp"
#include "core/sensor/UvcRgbSensor.hpp"
#include "kxemu/CameraRecords.hpp"
#include "kxtest/FakeUvcDevice.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

using kxtest::EmulatedCamera;
using kxtest::errorOf;
using kxtest::FakeUvcDevice;
using kxtest::TestDevice;
using kxtest::Via;
using ::testing::ElementsAreArray;

// Compared against the log to count how often the transform reader warns.
constexpr const char* kMirrorWarning =
    "Color and depth mirror status is different! Current transform param is default!";

// These copy the plain arrays into vectors, so that a matcher can compare them and print all the
// terms.
std::vector<float> rotationOf(const KXD2CTransform& t) { return std::vector<float>(t.rot, t.rot + 9); }
std::vector<float> translationOf(const KXD2CTransform& t) { return std::vector<float>(t.trans, t.trans + 3); }

// Checks the three corrections on plain numbers, without a device. The principal point moves to
// width - cx - 1, here 640 - 320.5 - 1 = 318.5, while cy and the focal lengths stay.
TEST(MirrorCorrections, MoveThePrincipalPointAndNegateTheMirroredTerms) {
    const KXCameraIntrinsic intrinsic = mirrorIntrinsic({.fx = 500, .fy = 501, .cx = 320.5f, .cy = 240, .width = 640});
    EXPECT_FLOAT_EQ(intrinsic.cx, 318.5f);
    EXPECT_FLOAT_EQ(intrinsic.cy, 240);
    EXPECT_FLOAT_EQ(intrinsic.fx, 500);

    const KXCameraDistortion distortion = mirrorDistortion({.k1 = 1, .k2 = 2, .k3 = 3, .p1 = 4, .p2 = 5});
    // Only p2 changes its sign; p1 is kept.
    EXPECT_FLOAT_EQ(distortion.p1, 4);
    EXPECT_FLOAT_EQ(distortion.p2, -5);

    // Flipping x on both sides negates the rotation terms that mix x with another axis, at indices
    // 1, 2, 3 and 6. Index 0 is flipped twice and keeps its sign. Of the translation only x is
    // negated.
    const KXD2CTransform transform = mirrorD2CTransform({.rot = {1, 2, 3, 4, 5, 6, 7, 8, 9}, .trans = {10, 11, 12}});
    EXPECT_THAT(rotationOf(transform), ElementsAreArray({1.f, -2.f, -3.f, -4.f, 5.f, 6.f, -7.f, 8.f, 9.f}));
    EXPECT_THAT(translationOf(transform), ElementsAreArray({-10.f, 11.f, 12.f}));
}

// A device with one colour sensor over an emulated camera. The parameter block and the depth
// mirror flag come from the camera, and the colour mirror from the roll control of a fake UVC
// device.
class CameraParameterReaders : public ::testing::Test {
protected:
    CameraParameterReaders() {
        // The depth centre is set off the middle of the 640 pixel image, so a mirrored value of
        // 318.5 can be told from the plain 320.5.
        parameters_.depthIntrinsics = {580, 581, 320.5f, 240.5f};
        camera_.engine->setStructuredData(1001, kxemu::cameraParameterRecord(parameters_));
        colorDevice_->setControl(KX_SENSOR_PROPERTY_ROLL_INT, {.value = 0, .min = 0, .max = 3});
        // The sensor must list the roll control as supported, or its value is not taken into
        // account.
        color_->setSupportedProperties({KX_SENSOR_PROPERTY_ROLL_INT});
    }

    // The two flags live in different places: depth in property 14 of the camera, colour in the
    // roll control. A roll of 1 is a mirrored image, and 3 is mirror and flip together.
    void setMirrors(int32_t depth, int32_t colorRoll) {
        camera_.engine->setProperty(14, kxemu::PropertyValue{.current = depth, .min = 0, .max = 1});
        colorDevice_->setControl(KX_SENSOR_PROPERTY_ROLL_INT, {.value = colorRoll, .min = 0, .max = 3});
    }

    kxemu::CameraParameters parameters_ = kxemu::defaultCameraParameters(640, 480, 1280, 720);
    EmulatedCamera camera_{Via::ControlTransfer};
    // Kept here as well as in the sensor, so a test can change the control behind the sensor's
    // back.
    std::shared_ptr<FakeUvcDevice> colorDevice_ = std::make_shared<FakeUvcDevice>();
    std::shared_ptr<UvcRgbSensor> color_ = std::make_shared<UvcRgbSensor>(colorDevice_);
    // Must stay last: members are initialised in the order they are declared, and this one uses
    // the camera and the colour sensor above.
    TestDevice device_{kxtest::commandOver(camera_), {{14, "rw"}, {1001, "r"}}, {color_}};
};

// IR shares the depth values and the depth mirror flag. Each case sets one side's flag, so a
// reader that looked at the wrong side would give the wrong cx.
TEST_F(CameraParameterReaders, IntrinsicsComeFromTheirSideAndFollowItsMirror) {
    const struct {
        kx_sensor_type type;
        int32_t depthMirror;
        int32_t colorRoll;
        float cx;
        int16_t width;
    } cases[] = {
        {KX_SENSOR_DEPTH, 0, 1, 320.5f, 640},
        {KX_SENSOR_DEPTH, 1, 0, 318.5f, 640},
        {KX_SENSOR_IR, 1, 0, 318.5f, 640},
        {KX_SENSOR_COLOR, 1, 0, parameters_.colorIntrinsics[2], 1280},
        {KX_SENSOR_COLOR, 0, 1, 1280 - parameters_.colorIntrinsics[2] - 1, 1280},
        // Mirror and flip together is not a mirrored image.
        {KX_SENSOR_COLOR, 0, 3, parameters_.colorIntrinsics[2], 1280},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.depthMirror << " " << c.colorRoll);
        setMirrors(c.depthMirror, c.colorRoll);
        const KXCameraIntrinsic intrinsic = device_.readCameraIntrinsic(c.type);
        EXPECT_FLOAT_EQ(intrinsic.cx, c.cx);
        EXPECT_EQ(intrinsic.width, c.width);
        // The focal length is the same mirrored or not, so it only shows which side's record was
        // used.
        const float fx = c.type == KX_SENSOR_COLOR ? parameters_.colorIntrinsics[0] : parameters_.depthIntrinsics[0];
        EXPECT_FLOAT_EQ(intrinsic.fx, fx);
    }
}

// The block stores p1 and p2 between k2 and k3, so the fifth stored value goes to k3. The terms k4
// to k6 are not in the block and come out as 0.
TEST_F(CameraParameterReaders, DistortionTakesFiveTermsAndNegatesP2WhenMirrored) {
    setMirrors(1, 0);
    const KXCameraDistortion depth = device_.readCameraDistortion(KX_SENSOR_DEPTH);
    const auto& d = parameters_.depthDistortion;  // k1, k2, p1, p2, k3
    EXPECT_THAT(std::vector<float>({depth.k1, depth.k2, depth.k3, depth.k4, depth.k5, depth.k6, depth.p1, depth.p2}),
                ElementsAreArray({d[0], d[1], d[4], 0.f, 0.f, 0.f, d[2], -d[3]}));
    // Depth is mirrored here and colour is not, so the colour p2 keeps its sign.
    const KXCameraDistortion color = device_.readCameraDistortion(KX_SENSOR_COLOR);
    EXPECT_FLOAT_EQ(color.k3, parameters_.colorDistortion[4]);
    EXPECT_FLOAT_EQ(color.p2, parameters_.colorDistortion[3]);
}

TEST_F(CameraParameterReaders, TheTransformIsMirroredOnlyWhenBothImagesAre) {
    kxtest::LogCapture log;
    const std::vector<float> rotation(parameters_.rotation.begin(), parameters_.rotation.end());
    // With just one image mirrored, the transform is returned as stored and one warning is logged.
    // Roll 3 does not count as mirrored, so depth 1 with roll 3 is such a mismatch.
    const struct {
        int32_t depthMirror;
        int32_t colorRoll;
        bool mirrored;
        bool warned;
    } cases[] = {
        {0, 0, false, false}, {1, 1, true, false}, {1, 0, false, true}, {0, 1, false, true}, {1, 3, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depthMirror << " " << c.colorRoll);
        // Cleared for each case, as the warnings are counted and those of earlier cases would add
        // up.
        log.clear();
        setMirrors(c.depthMirror, c.colorRoll);
        const KXD2CTransform transform = device_.readD2CTransform();
        EXPECT_FLOAT_EQ(transform.rot[1], c.mirrored ? -rotation[1] : rotation[1]);
        // The middle term is the same in both forms and shows that not everything was negated.
        EXPECT_FLOAT_EQ(transform.rot[4], rotation[4]);
        EXPECT_FLOAT_EQ(transform.trans[0], c.mirrored ? -parameters_.translation[0] : parameters_.translation[0]);
        EXPECT_EQ(log.find(kMirrorWarning, google::GLOG_WARNING).size(), c.warned ? 1u : 0u);
    }
}

// Both flags are switched on, but the device table lacks property 14 and the sensor lists no
// controls. All values must therefore come back uncorrected.
TEST_F(CameraParameterReaders, FlagsTheDeviceOrSensorDoesNotServeCountAsNotMirrored) {
    camera_.engine->setProperty(14, kxemu::PropertyValue{.current = 1, .min = 0, .max = 1});
    colorDevice_->setControl(KX_SENSOR_PROPERTY_ROLL_INT, {.value = 1, .min = 0, .max = 3});
    auto rollless = std::make_shared<UvcRgbSensor>(colorDevice_);
    rollless->setSupportedProperties({});
    TestDevice device(kxtest::commandOver(camera_), {{1001, "r"}}, {rollless});

    EXPECT_FLOAT_EQ(device.readCameraIntrinsic(KX_SENSOR_DEPTH).cx, 320.5f);
    EXPECT_FLOAT_EQ(device.readCameraIntrinsic(KX_SENSOR_COLOR).cx, parameters_.colorIntrinsics[2]);
    EXPECT_FLOAT_EQ(device.readD2CTransform().rot[1], parameters_.rotation[1]);
}

TEST_F(CameraParameterReaders, ColourReadsNeedAColourSensorAndOtherTypesAreRefusedUnsent) {
    // Without a colour sensor the depth side can still be read, but the transform cannot, since it
    // needs the colour mirror flag too.
    TestDevice colorless(kxtest::commandOver(camera_), {{14, "rw"}, {1001, "r"}});
    EXPECT_FLOAT_EQ(colorless.readCameraIntrinsic(KX_SENSOR_DEPTH).fx, 580);
    EXPECT_EQ(errorOf([&] { colorless.readCameraIntrinsic(KX_SENSOR_COLOR); }), "unsuppoted operation for this device");
    EXPECT_EQ(errorOf([&] { colorless.readD2CTransform(); }), "unsuppoted operation for this device");

    // Earlier reads have left exchanges in the log. It is emptied so that the final check covers
    // only the refused types.
    camera_.engine->clearLog();
    for (kx_sensor_type type : {KX_SENSOR_ACCEL, KX_SENSOR_GYRO}) {
        EXPECT_EQ(errorOf([&] { device_.readCameraIntrinsic(type); }),
                  "unsuppoted get intrinsic parmas for this seneor type");
        EXPECT_EQ(errorOf([&] { device_.readCameraDistortion(type); }),
                  "unsuppoted get intrinsic parmas for this seneor type");
    }
    EXPECT_TRUE(camera_.engine->exchanges().empty());
}

TEST_F(CameraParameterReaders, TheBlockMayBeLongerButNotShorterThanTheRecord) {
    std::vector<uint8_t> longer = kxemu::cameraParameterRecord(parameters_);
    // The added bytes after the record are ignored, so the depth focal length is still 580.
    longer.resize(300, 0xAB);
    camera_.engine->setStructuredData(1001, longer);
    EXPECT_FLOAT_EQ(device_.readCameraIntrinsic(KX_SENSOR_DEPTH).fx, 580);

    std::vector<uint8_t> shorter = kxemu::cameraParameterRecord(parameters_);
    // A block of 132 bytes no longer holds a full record and is refused as a whole instead of
    // being read in part.
    shorter.resize(132);
    camera_.engine->setStructuredData(1001, shorter);
    EXPECT_THAT(errorOf([&] { device_.readCameraIntrinsic(KX_SENSOR_DEPTH); }),
                ::testing::HasSubstr("data size error"));
}

// The record can hold larger sizes than the 16-bit fields of the result. The upper bits are
// dropped, so 0x10500 becomes 0x0500, which is 1280, and 0x202D0 becomes 0x02D0, which is 720.
TEST_F(CameraParameterReaders, ResolutionsKeepTheirLow16Bits) {
    parameters_.colorWidth = 0x10500;
    parameters_.colorHeight = 0x202D0;
    camera_.engine->setStructuredData(1001, kxemu::cameraParameterRecord(parameters_));
    const KXCameraIntrinsic color = device_.readCameraIntrinsic(KX_SENSOR_COLOR);
    EXPECT_EQ(color.width, 0x0500);
    EXPECT_EQ(color.height, 0x02D0);
}

}  // namespace
}  // namespace libkxsensor
