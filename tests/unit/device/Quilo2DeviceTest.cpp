// Quilo2Device on an emulated second-generation camera: its command channel, sensors, depth unit
// and device time.
#include <algorithm>
#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestDevice.hpp"
#include "common/LittleEndian.hpp"
#include "core/command/WireFormat.hpp"
#include "core/device/Quilo2Device.hpp"
#include "core/sensor/ISensor.hpp"
#include "kxemu/CameraRecords.hpp"
#include "kxemu/ProtocolFault.hpp"
#include "kxtest/EmulatedPlatform.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

using kxemu::Transport;
using kxtest::EmulatedPlatform;
using kxtest::errorOf;
using kxtest::exchangesOf;
using kxtest::supportedOf;
using ::testing::ElementsAre;
using ::testing::Pair;
using wire::Opcode;

// Opens a Quilo2Device on an emulated camera and checks what it sends, which interfaces it opens
// and which requests it answers itself. The platform is shared by all opens within a test, so its
// engine's log also holds the exchanges made while opening. Tests that claim a request stays off
// the wire therefore open first, clear the log, act, and then expect it to be empty. Faults, by
// contrast, have to be set up before open(), because the probe and the depth unit read happen
// during construction.
class Quilo2 : public ::testing::Test {
protected:
    std::shared_ptr<Quilo2Device> open() {
        return std::make_shared<Quilo2Device>(nullptr, platform_, platform_->matchedCamera());
    }

    std::shared_ptr<EmulatedPlatform> platform_ = std::make_shared<EmulatedPlatform>(kxemu::quilo2Camera({1, {3}}));
};

TEST_F(Quilo2, ProbesTheExtensionUnitThenReadsTheDepthUnit) {
    const auto device = open();
    constexpr auto kGetStructured = static_cast<uint16_t>(Opcode::GetStructuredData);
    constexpr auto kGetProperty = static_cast<uint16_t>(Opcode::GetProperty);
    // The structured read is the probe of the extension unit and the property read fetches the
    // depth unit. The exact match also shows that opening sends nothing else.
    EXPECT_THAT(exchangesOf(*platform_->engine()), ElementsAre(Pair(Transport::ExtensionUnit, kGetStructured),
                                                               Pair(Transport::ExtensionUnit, kGetProperty)));
    // A request's payload starts with the id as a little-endian 32-bit number, so the second
    // exchange can be identified as a read of property 75.
    EXPECT_EQ(readU32(platform_->engine()->exchanges().at(1).payload.data()), 75u);
    // Depth (sharing the channel's UVC device), colour, IR.
    EXPECT_THAT(platform_->uvcOpens(), ElementsAre(Pair(0u, 0), Pair(0u, 4), Pair(0u, 2)));
    const auto sensors = device->getSensorList();
    ASSERT_EQ(sensors.size(), 3u);
    EXPECT_EQ(sensors[0]->getSensorType(), KX_SENSOR_DEPTH);
    EXPECT_EQ(sensors[1]->getSensorType(), KX_SENSOR_COLOR);
    EXPECT_EQ(sensors[2]->getSensorType(), KX_SENSOR_IR);
    EXPECT_TRUE(supportedOf(*sensors[0]).empty());
    EXPECT_THAT(supportedOf(*sensors[1]), ElementsAre(2000u, 2001u, 2002u));
    EXPECT_THAT(supportedOf(*sensors[2]), ElementsAre(2000u, 2001u, 2002u));
    EXPECT_FLOAT_EQ(sensors[0]->getValueScale(), 0.05f);  // the camera's unit code 1
    EXPECT_EQ(device->getSupportedPropertyCount(), 31u);

    const DepthProcessParam param = device->getDepthProcessParam();
    EXPECT_TRUE(param.rleDecode);
    EXPECT_EQ(param.disparityToDepth, 0u);
    EXPECT_EQ(param.softFilterEnabled, 0u);
    EXPECT_EQ(device->getDeviceInfo()->name, "Quilo2");
}

TEST_F(Quilo2, AnExtensionUnitThatDoesNotAnswerIsPassedOverSilently) {
    // The failure stays in force for the rest of the test, so the second open() below cannot use
    // the extension unit either.
    platform_->engine()->failTransport(Transport::ExtensionUnit, true);
    kxtest::LogCapture log;
    const auto device = open();
    // The empty text matches any message, so this excludes every warning, not just a particular
    // one.
    EXPECT_TRUE(log.find("", google::GLOG_WARNING).empty());
    EXPECT_THAT(exchangesOf(*platform_->engine()),
                ElementsAre(Pair(Transport::ControlTransfer, static_cast<uint16_t>(Opcode::GetProperty))));
    EXPECT_THAT(platform_->uvcOpens(), ElementsAre(Pair(0u, 0), Pair(0u, 4), Pair(0u, 2)));

    // With the vendor interface gone as well, no command channel is left and the constructor
    // throws.
    platform_->hideVendorInterface(0);
    EXPECT_EQ(errorOf([&] { open(); }), "create vendor command failed.");
}

TEST_F(Quilo2, TheDepthUnitSetsTheDepthScaleWithoutReachingTheCamera) {
    const auto device = open();
    const auto depth = device->getSensor(KX_SENSOR_DEPTH);
    // Opening has already read the depth unit, and that exchange would spoil the check for an
    // empty log.
    platform_->engine()->clearLog();
    // Codes 0 to 5 have their own scale. Anything else, such as 6 or 0xFFFFFFFF, is accepted
    // without an error and falls back to 1.0.
    const struct {
        uint32_t unit;
        float scale;
    } cases[] = {{0, 0.025f}, {1, 0.05f}, {2, 1.0f}, {3, 0.1f}, {4, 0.2f}, {5, 0.4f}, {6, 1.0f}, {0xFFFFFFFF, 1.0f}};
    for (const auto& c : cases) {
        device->setDeviceProperty(KX_DEVICE_PROPERTY_DEPTH_UNIT_INT, c.unit);
        EXPECT_FLOAT_EQ(depth->getValueScale(), c.scale) << c.unit;
    }
    EXPECT_TRUE(platform_->engine()->exchanges().empty());
    // The camera keeps its own unit code 1 although the device was last set to 0xFFFFFFFF, so the
    // setting lives on the host side.
    EXPECT_EQ(platform_->engine()->property(75)->current, 1);
}

// Opening succeeds in both cases with scale 1.0, and only the refusal is logged as an error.
TEST_F(Quilo2, AnUnreadableDepthUnitLeavesTheScaleAtOne) {
    const struct {
        uint16_t errorCode;
        bool logged;
    } cases[] = {{0x8002, true}, {5, false}};  // a refusal, and a warning that carries no value
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errorCode);
        // The fault is tied to the GetProperty opcode, so the probe, a structured read, still
        // passes and the depth unit read is the request that fails.
        platform_->engine()->script(kxemu::ProtocolFault{
            .opcode = static_cast<uint16_t>(Opcode::GetProperty), .errorCode = c.errorCode, .errorText = "no unit"});
        kxtest::LogCapture log;
        const auto device = open();
        EXPECT_FLOAT_EQ(device->getSensor(KX_SENSOR_DEPTH)->getValueScale(), 1.0f);
        EXPECT_EQ(log.find("get device depth unit failed!", google::GLOG_ERROR).size(), c.logged ? 1u : 0u);
    }
}

TEST_F(Quilo2, ServesItsOwnIdsAndRefusesWhatItsTableLacksUnsent) {
    const auto device = open();
    platform_->engine()->clearLog();
    uint32_t value = 0;
    device->setDeviceProperty(KX_DEVICE_PROPERTY_IR_MIRROR_BOOL, 1);
    EXPECT_TRUE(device->getSensor(KX_SENSOR_IR)->isMirror());
    device->getDeviceProperty(KX_DEVICE_PROPERTY_IR_MIRROR_BOOL, &value);
    EXPECT_EQ(value, 1u);
    uint32_t range[2] = {};
    // The range is two 32-bit numbers, minimum then maximum, hence 8 bytes. The set with 4 bytes
    // further down is refused for its size.
    uint32_t size = 8;
    device->getStructuredData(KX_SDK_DATA_DEPTH_VALUE_LIMIT_RANGE, range, &size);
    EXPECT_EQ(range[0], 1u);
    EXPECT_EQ(range[1], 10000u);
    EXPECT_EQ(errorOf([&] { device->setStructuredData(KX_SDK_DATA_DEPTH_VALUE_LIMIT_RANGE, range, 4); }),
              "data size error:3500");
    EXPECT_EQ(errorOf([&] { device->getDeviceProperty(KX_DEVICE_PROPERTY_DEPTH_MIRROR_BOOL, &value); }),
              "property unsupported! id=14");
    EXPECT_EQ(errorOf([&] { device->setDeviceProperty(KX_SDK_PROPERTY_DEPTH_MAX_DIFF_INT, 5); }),
              "property unsupported! id=3001");
    // Id 35 is in the table without the write bit, so the refusal names permission 2, unlike the
    // two ids above that the table lacks.
    EXPECT_EQ(errorOf([&] { device->setDeviceProperty(35, 5); }),
              "You have no permission to access this property! id=35, check permision=2");
    // One check covers the whole test: neither the requests the device served itself nor the
    // refused ones produced traffic.
    EXPECT_TRUE(platform_->engine()->exchanges().empty());
}

TEST_F(Quilo2, SynchronisesTheCameraClock) {
    const auto device = open();
    EXPECT_TRUE(device->isSyncDeviceTimeSupported());
    EXPECT_GE(device->syncDeviceTime(), 1u);
    const auto exchanges = platform_->engine()->exchanges();
    // The log also holds the exchanges from opening, so the write of structured data 1037 is
    // searched for, not expected at a fixed place.
    EXPECT_TRUE(std::any_of(exchanges.begin(), exchanges.end(), [](const kxemu::ExchangeRecord& exchange) {
        return exchange.opcode == static_cast<uint16_t>(Opcode::SetStructuredData) &&
               readU32(exchange.payload.data()) == 1037;
    }));
    EXPECT_GT(platform_->engine()->deviceTime().tsp, 0u);
}

TEST_F(Quilo2, CameraParametersWorkThoughNoMirrorFlagCanBeRead) {
    const auto device = open();
    // The expected numbers are built from the depth size 1280x800 and the colour size 1920x1080.
    // In the flat arrays, index 2 of the intrinsics is cx and index 3 of the distortion is p2.
    const kxemu::CameraParameters parameters = kxemu::defaultCameraParameters(1280, 800, 1920, 1080);
    kxtest::LogCapture log;
    const KXCameraIntrinsic depth = device->getCameraIntrinsic(KX_SENSOR_DEPTH);
    EXPECT_FLOAT_EQ(depth.cx, parameters.depthIntrinsics[2]);
    EXPECT_EQ(depth.width, 1280);
    EXPECT_EQ(device->getCameraIntrinsic(KX_SENSOR_COLOR).height, 1080);
    EXPECT_FLOAT_EQ(device->getCameraDistortion(KX_SENSOR_COLOR).p2, parameters.colorDistortion[3]);
    EXPECT_FLOAT_EQ(device->getD2CTransform().trans[0], parameters.translation[0]);
    // Mirror flags that cannot be read must not be taken for flags that differ.
    EXPECT_TRUE(log.find("Color and depth mirror status is different!").empty());
}

}  // namespace
}  // namespace libkxsensor
