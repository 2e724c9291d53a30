// TofUvcDevice on an emulated time-of-flight camera: its command channel and fallback, its
// sensors, its property table and the colour roll behind properties 81 and 82.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestDevice.hpp"
#include "common/Types.hpp"
#include "core/device/TofDeviceInfo.hpp"
#include "core/device/TofUvcDevice.hpp"
#include "core/sensor/ISensor.hpp"
#include "kxemu/CameraDescription.hpp"
#include "kxtest/EmulatedPlatform.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/TestDirectory.hpp"

namespace libkxsensor {
namespace {

using kxemu::Transport;
using kxtest::errorOf;
using kxtest::supportedOf;
using ::testing::ElementsAre;
using ::testing::Pair;

// Fixture that keeps the emulated platform apart from the device. A test first changes the
// platform (hides or fails an interface, sets a property) and then calls open(), because the
// interfaces are opened while the device is being built. The device gets the same platform
// pointer, so the engine's exchanges are those of the device under test.
class Tof : public ::testing::Test {
protected:
    // The stand-in platform lists no HID interface: the camera's record names one the platform
    // cannot open, so the device builds no motion sensors.
    std::shared_ptr<TofUvcDevice> open() {
        pal::HidDeviceInfo hid;
        hid.pid = 0x0668;
        hid.mi = 7;
        // The platform is queried on each call, so the record reflects whatever platform_ holds at
        // that moment, including a replacement made inside a test.
        auto info = std::make_shared<TofDeviceInfo>(platform_->queryUvcDeviceInfo(), platform_->queryUsbDeviceInfo(),
                                                    std::vector<pal::HidDeviceInfo>{hid});
        return std::make_shared<TofUvcDevice>(nullptr, platform_, info);
    }

    bool carriedOnlyBy(Transport via) const {
        const auto exchanges = platform_->engine()->exchanges();
        // The check for an empty list is needed because all_of is true for an empty range: a
        // device that sent nothing would otherwise pass for either transport.
        return !exchanges.empty() && std::all_of(exchanges.begin(), exchanges.end(),
                                                 [via](const kxemu::ExchangeRecord& e) { return e.via == via; });
    }

    std::vector<uint32_t> sensorTypes(IDevice& device) {
        std::vector<uint32_t> types;
        for (const auto& sensor : device.getSensorList()) {
            types.push_back(sensor->getSensorType());
        }
        return types;
    }

    std::shared_ptr<kxtest::EmulatedPlatform> platform_ =
        std::make_shared<kxtest::EmulatedPlatform>(kxemu::tofCamera({1, {3}}));
};

TEST_F(Tof, SpeaksOverTheVendorInterfaceAndBuildsItsVideoSensors) {
    // The capture has to exist before open(), since the HID message is logged while the device is
    // built.
    kxtest::LogCapture log;
    const auto device = open();
    EXPECT_TRUE(platform_->engine()->exchanges().empty());  // no probe over the vendor interface
    // Order and count both matter here: depth, IR and colour are opened in turn, once each. A
    // second opening of any of them would fail the match.
    EXPECT_THAT(platform_->uvcOpens(), ElementsAre(Pair(0u, 3), Pair(0u, 5), Pair(0u, 1)));
    EXPECT_THAT(sensorTypes(*device), ElementsAre(KX_SENSOR_DEPTH, KX_SENSOR_IR, KX_SENSOR_COLOR));
    // The indexes below rely on the order just checked: 0 is depth, 1 is IR, 2 is colour.
    const auto sensors = device->getSensorList();
    EXPECT_THAT(supportedOf(*sensors[0]), ElementsAre(2000u));
    EXPECT_TRUE(supportedOf(*sensors[1]).empty());
    EXPECT_THAT(supportedOf(*sensors[2]),
                ElementsAre(2000u, 2001u, 2002u, 2003u, 2004u, 2005u, 2006u, 2008u, 2009u, 2011u, 2014u));
    // The HID failure is only logged; open() has still returned a usable device.
    EXPECT_TRUE(log.contains("create hid device failed!"));

    const DepthProcessParam param = device->getDepthProcessParam();
    EXPECT_EQ(param.maxDiff, 60);
    EXPECT_EQ(param.maxSpeckleSize, 480);
    EXPECT_EQ(param.softFilterType, 1u);
    EXPECT_EQ(param.softFilterEnabled, 0u);
    EXPECT_FALSE(param.rleDecode);
    EXPECT_TRUE(device->isSyncDeviceTimeSupported());
    EXPECT_EQ(device->getDeviceInfo()->name, "Tof");
    // The list was empty right after open(), so the exchanges judged here come from the calls made
    // since then.
    EXPECT_TRUE(carriedOnlyBy(Transport::ControlTransfer));
    EXPECT_EQ(errorOf([&] { device->getDeviceProperty(KX_DEVICE_PROPERTY_INDICATOR_LIGHT_BOOL, nullptr); }),
              "property unsupported! id=83");
}

TEST_F(Tof, WithoutAWorkingVendorInterfaceTheDepthInterfaceCarriesTheRequests) {
    // Both ways of losing the vendor interface must end in the same fallback. Each round takes a
    // new platform, so the openings and exchanges of the first round don't count in the second.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "vendor interface fails to open" : "no vendor interface");
        platform_ = std::make_shared<kxtest::EmulatedPlatform>(kxemu::tofCamera({1, {3}}));
        fails ? platform_->failVendorInterface(0) : platform_->hideVendorInterface(0);
        const auto device = open();
        // The probe and the depth sensor share the one opening of the depth interface.
        EXPECT_THAT(platform_->uvcOpens(), ElementsAre(Pair(0u, 3), Pair(0u, 5), Pair(0u, 1)));
        EXPECT_EQ(device->getDeviceInfo()->name, "Tof");
        EXPECT_TRUE(carriedOnlyBy(Transport::ExtensionUnit));
        // Without the bulk half a transfer fails and frees the device for the next one.
        std::vector<KXFileTranState> states;
        const auto record = [&](KXFileTranState s, const char*, uint8_t) { states.push_back(s); };
        // The file exists and has content, so the failure below comes from the channel and not
        // from a missing source.
        const std::string path = kxtest::writeFile("f.bin", "abc").string();
        // The result true means that the transfer was accepted; its failure arrives through the
        // callback. With false as the last argument the transfer has ended on return, so the
        // second call shows that the first one left the device free.
        EXPECT_TRUE(device->sendFile(path, "/x", record, false));
        EXPECT_TRUE(device->sendFile(path, "/x", record, false));
        EXPECT_THAT(states, ElementsAre(KX_FILE_TRAN_ERR_FAILED, KX_FILE_TRAN_ERR_FAILED));
    }

    // With the vendor interface hidden and the extension unit failing, neither path is left, and
    // building the device throws.
    platform_ = std::make_shared<kxtest::EmulatedPlatform>(kxemu::tofCamera({1, {3}}));
    platform_->hideVendorInterface(0);
    platform_->engine()->failTransport(Transport::ExtensionUnit, true);
    EXPECT_EQ(errorOf([&] { open(); }), "create vendor command failed.");
}

TEST_F(Tof, ColourMirrorAndFlipAreTheTwoLowBitsOfTheColourRoll) {
    const auto device = open();
    const auto color = device->getSensor(KX_SENSOR_COLOR);
    const auto roll = [&] {
        // Starts from a value no roll in this test has, so a read that writes nothing is noticed.
        // The 99 in the next helper serves the same end.
        int32_t value = -1;
        color->getProperty(KX_SENSOR_PROPERTY_ROLL_INT, &value);
        return value;
    };
    const auto get = [&](uint32_t id) {
        uint32_t value = 99;
        device->getDeviceProperty(id, &value);
        return value;
    };
    // Roll 2 is binary 10: the flip bit is set and the mirror bit is clear. Flip reads back as 2,
    // the bit in its place and not shifted down to 1, so callers must test for non-zero.
    color->setProperty(KX_SENSOR_PROPERTY_ROLL_INT, 2);
    EXPECT_EQ(get(KX_DEVICE_PROPERTY_COLOR_FLIP_BOOL), 2u);
    EXPECT_EQ(get(KX_DEVICE_PROPERTY_COLOR_MIRROR_BOOL), 0u);
    // Setting one bit keeps the other: 2 with bit 0 set is 3, and below, 3 with bit 1 cleared is
    // 1.
    device->setDeviceProperty(KX_DEVICE_PROPERTY_COLOR_MIRROR_BOOL, 1);
    EXPECT_EQ(roll(), 3);
    device->setDeviceProperty(KX_DEVICE_PROPERTY_COLOR_FLIP_BOOL, 0);
    EXPECT_EQ(roll(), 1);
    // The value 2 has bit 0 clear, so it switches the mirror off although it is not zero: the roll
    // goes from 1 to 0.
    device->setDeviceProperty(KX_DEVICE_PROPERTY_COLOR_MIRROR_BOOL, 2);  // bit 0 of the value counts
    EXPECT_EQ(roll(), 0);
}

TEST_F(Tof, WithoutAColourSensorTheColourOperationsAreUnsupported) {
    // Interface 1 is the colour interface. Its failure is logged and leaves a device with the two
    // other sensors.
    platform_->failUvcInterface(1);
    kxtest::LogCapture log;
    const auto device = open();
    EXPECT_TRUE(log.contains("createRgbSensor failed!"));
    EXPECT_THAT(sensorTypes(*device), ElementsAre(KX_SENSOR_DEPTH, KX_SENSOR_IR));
    uint32_t value = 0;
    EXPECT_THROW(device->getDeviceProperty(KX_DEVICE_PROPERTY_COLOR_MIRROR_BOOL, &value),
                 unsupported_operation_exception);
    EXPECT_THROW(device->setDeviceProperty(KX_DEVICE_PROPERTY_COLOR_FLIP_BOOL, 1), unsupported_operation_exception);
    EXPECT_THROW(device->getD2CTransform(), unsupported_operation_exception);
    EXPECT_THROW(device->getCameraIntrinsic(KX_SENSOR_COLOR), unsupported_operation_exception);
    // Only the colour side is lost: the depth intrinsic is still served.
    EXPECT_GT(device->getCameraIntrinsic(KX_SENSOR_DEPTH).fx, 0.0f);
}

TEST_F(Tof, OnlyAColourRollOfOneCountsAsAMirroredColourImage) {
    // Set on the engine before open(), so depth counts as mirrored from the start.
    platform_->engine()->setProperty(KX_DEVICE_PROPERTY_DEPTH_MIRROR_BOOL, {.current = 1, .min = 0, .max = 1});
    const auto device = open();
    // Roll 3 has the mirror bit set as well, but the comparison takes only the exact value 1 as
    // mirrored. Depth is mirrored and colour therefore is not, which gives the mismatch.
    device->getSensor(KX_SENSOR_COLOR)->setProperty(KX_SENSOR_PROPERTY_ROLL_INT, 3);
    // Starts after the set-up, so the message can only come from the call below.
    kxtest::LogCapture log;
    const KXD2CTransform transform = device->getD2CTransform();
    EXPECT_TRUE(log.contains("Color and depth mirror status is different! Current transform param is default!"));
    // A mismatch does not throw: a default transform comes back, and its first rotation element is
    // not zero.
    EXPECT_NE(transform.rot[0], 0.0f);
}

}  // namespace
}  // namespace libkxsensor
