// QuiloUvcDevice on an emulated first-generation camera: its command channel, depth settings,
// sensors, default profiles and the properties it serves itself.
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestDevice.hpp"
#include "common/LittleEndian.hpp"
#include "core/command/WireFormat.hpp"
#include "core/device/QuiloUvcDevice.hpp"
#include "core/sensor/ISensor.hpp"
#include "core/stream/StreamProfile.hpp"
#include "kxemu/CameraRecords.hpp"
#include "kxemu/ProtocolFault.hpp"
#include "kxtest/EmulatedPlatform.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/TestDirectory.hpp"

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

// Opens a QuiloUvcDevice on an emulated camera and checks how it finds its command channel, where
// its depth settings come from and which properties it answers itself. The device does its probing
// and reading in the constructor, so faults, changed camera records and the configuration file
// have to be in place before open() is called. platform() creates the emulated camera on first
// use, and platform_ may be used directly after that. Tests about later traffic clear the engine's
// log once the device is open.
constexpr uint16_t kGetStructuredData = static_cast<uint16_t>(Opcode::GetStructuredData);
// The colour camera is a UVC device of its own, the second part of the emulated camera. Depth and
// IR belong to part 0.
constexpr size_t kColorPart = 1;
constexpr int32_t kRollProperty = 2;  // of the camera terminal

// Which ids the camera was asked for, and over which transport.
std::vector<std::pair<Transport, uint32_t>> structuredReads(const kxemu::ProtocolEngine& engine) {
    std::vector<std::pair<Transport, uint32_t>> reads;
    for (const kxemu::ExchangeRecord& exchange : engine.exchanges()) {
        // The id is decoded just for structured reads, whose payload begins with it. Filtering by
        // opcode keeps other requests, whose payload may be laid out differently, out of the list.
        if (exchange.opcode == kGetStructuredData) {
            reads.emplace_back(exchange.via, readU32(exchange.payload.data()));
        }
    }
    return reads;
}

class QuiloDevice : public ::testing::Test {
protected:
    // A test that has not called platform() yet gets the standard camera here.
    std::shared_ptr<QuiloUvcDevice> open() {
        return std::make_shared<QuiloUvcDevice>(nullptr, platform(), platform()->matchedCamera());
    }

    // The description counts on the first call only; later calls ignore it and return the existing
    // platform. A test with a special camera therefore has to pass it before anything else calls
    // platform() or open().
    std::shared_ptr<EmulatedPlatform> platform(kxemu::CameraDescription camera = kxemu::quiloCamera({1, {2}})) {
        if (!platform_) {
            platform_ = std::make_shared<EmulatedPlatform>(std::move(camera));
        }
        return platform_;
    }

    // Reads the control straight from the emulated colour part, not through the device, so a test
    // sees what really arrived there. platform_ must already exist.
    int32_t colorRoll() const {
        return platform_->function(0, kColorPart)->control(kxemu::UvcControlUnit::CameraTerminal, kRollProperty)->value;
    }

    std::shared_ptr<EmulatedPlatform> platform_;
};

TEST_F(QuiloDevice, ProbesTheExtensionUnitThenReadsItsSettingsAndOpensEachInterfaceOnce) {
    const auto device = open();

    // Record 1000 is read twice, first as the probe of the extension unit and then for the
    // versions. Record 1005 follows with the parameters for converting disparity to depth.
    EXPECT_THAT(structuredReads(*platform_->engine()),
                ElementsAre(Pair(Transport::ExtensionUnit, 1000u), Pair(Transport::ExtensionUnit, 1000u),
                            Pair(Transport::ExtensionUnit, 1005u)));
    // The depth sensor shares the command channel's UVC device.
    EXPECT_THAT(platform_->uvcOpens(), ElementsAre(Pair(0u, 0), Pair(0u, 2), Pair(kColorPart, 0)));
    const auto sensors = device->getSensorList();
    ASSERT_EQ(sensors.size(), 3u);
    EXPECT_EQ(sensors[0]->getSensorType(), KX_SENSOR_DEPTH);
    EXPECT_EQ(sensors[1]->getSensorType(), KX_SENSOR_IR);
    EXPECT_EQ(sensors[2]->getSensorType(), KX_SENSOR_COLOR);
    EXPECT_TRUE(supportedOf(*sensors[0]).empty());
    EXPECT_THAT(supportedOf(*sensors[1]), ElementsAre(2001u, 2002u));
    EXPECT_THAT(supportedOf(*sensors[2]), ElementsAre(2013u, 2014u, 2015u));
    EXPECT_EQ(device->getSupportedPropertyCount(), 53u);
    EXPECT_FALSE(device->isSyncDeviceTimeSupported());
}

TEST_F(QuiloDevice, AnExtensionUnitThatDoesNotAnswerLeavesTheRequestsToTheVendorInterface) {
    // Going through platform() creates the camera, so the failure is already in force when open()
    // probes the extension unit.
    platform()->engine()->failTransport(Transport::ExtensionUnit, true);
    kxtest::LogCapture log;
    const auto device = open();

    EXPECT_EQ(log.find("Create command by UVC-XU failed! Will retry to create command by vendor device!",
                       google::GLOG_WARNING)
                  .size(),
              1u);
    // Over the vendor interface 1000 is read once: the channel is not probed first, and the failed
    // probe does not appear in the log.
    EXPECT_THAT(structuredReads(*platform_->engine()),
                ElementsAre(Pair(Transport::ControlTransfer, 1000u), Pair(Transport::ControlTransfer, 1005u)));
    EXPECT_THAT(platform_->uvcOpens(), ElementsAre(Pair(0u, 0), Pair(0u, 2), Pair(kColorPart, 0)));
    EXPECT_EQ(device->getDeviceInfo()->name, "Quilo");
}

TEST_F(QuiloDevice, WithoutAnyCommandChannelNoDeviceIsMade) {
    platform()->engine()->failTransport(Transport::ExtensionUnit, true);
    // A vendor interface that is absent and one that cannot be opened end in different errors. In
    // both cases the constructor throws, so no half-made device is left.
    platform_->hideVendorInterface(0);
    EXPECT_EQ(errorOf([&] { open(); }), "create vendor command failed.");

    platform_->failVendorInterface(0);
    EXPECT_EQ(errorOf([&] { open(); }), "failed to open usb");
}

TEST_F(QuiloDevice, DepthSettingsComeFromTheCameraAndTheBuiltInDefaults) {
    const auto device = open();
    const DepthProcessParam param = device->getDepthProcessParam();
    EXPECT_FLOAT_EQ(param.baselineFactor, 1.25f);
    EXPECT_DOUBLE_EQ(param.referenceDistance, 600.0);
    // 0.0028 has no exact binary form, and the float and double versions differ by far more than
    // EXPECT_DOUBLE_EQ tolerates. The expected value is therefore the float, widened to double.
    EXPECT_DOUBLE_EQ(param.pixelSize, static_cast<double>(0.0028f));
    EXPECT_DOUBLE_EQ(param.subpixelScale, 8.0);
    EXPECT_EQ(param.disparityOffset, 200u);
    EXPECT_EQ(param.minDepth, 60);
    // The depth limits follow from the product id and not from the camera's parameter record, so
    // they are also there when reading that record fails.
    EXPECT_EQ(param.maxDepth, 8000);
    EXPECT_EQ(param.maxSpeckleSize, 960);
    EXPECT_EQ(param.maxDiff, 16);
    EXPECT_EQ(param.softFilterType, 0u);
    EXPECT_EQ(param.softFilterEnabled, 1u);
    EXPECT_EQ(param.disparityToDepth, 1u);
    EXPECT_FALSE(param.rleDecode);
}

TEST_F(QuiloDevice, AFirmwareThatConvertsDisparityItselfKeepsTheConversionTermsAtZero) {
    kxemu::CameraDescription camera = kxemu::quiloCamera({1, {2}});
    // The changed version record has to be in the description before platform(camera) builds the
    // emulated camera from it.
    camera.command.structuredData[1000] = kxemu::versionRecord("3.0.0", "QL0001", "Quilo", 1);
    platform(camera);
    const auto device = open();

    const DepthProcessParam param = device->getDepthProcessParam();
    EXPECT_EQ(param.baselineFactor, 0.0f);
    EXPECT_EQ(param.referenceDistance, 0.0);
    // Without the conversion the depth limit stays 0 in this block too, not 8000 as with the
    // standard camera. The filter settings below keep their built-in values.
    EXPECT_EQ(param.maxDepth, 0);
    EXPECT_EQ(param.disparityToDepth, 1u);
    EXPECT_EQ(param.softFilterEnabled, 1u);
    EXPECT_EQ(param.maxSpeckleSize, 960);
    EXPECT_EQ(param.maxDiff, 16);
    // The probe and the version read take place as usual, but 1005 is never requested: the version
    // decides whether the parameters are needed.
    EXPECT_THAT(structuredReads(*platform_->engine()),
                ElementsAre(Pair(Transport::ExtensionUnit, 1000u), Pair(Transport::ExtensionUnit, 1000u)));
}

TEST_F(QuiloDevice, FailedSettingReadsAreLoggedAndLeaveZeros) {
    // The probe passes; the version record and the extension parameters are refused.
    platform()->engine()->script(kxemu::ProtocolFault{
        .opcode = kGetStructuredData, .times = 2, .skip = 1, .errorCode = 0x8002, .errorText = "no"});
    // The capture starts before open(), because both errors are logged during construction.
    kxtest::LogCapture log;
    const auto device = open();
    EXPECT_TRUE(log.contains("get device versions failed!"));
    EXPECT_EQ(log.find("get depth process parameter failed!", google::GLOG_ERROR).size(), 1u);
    // The refused record leaves its terms at zero, while the depth limit is still filled in from
    // the product id. A version that could not be read does not stop the device from asking for
    // the parameters.
    EXPECT_EQ(device->getDepthProcessParam().baselineFactor, 0.0f);
    EXPECT_EQ(device->getDepthProcessParam().maxDepth, 8000);
}

TEST_F(QuiloDevice, ProductIdsChooseTheDepthLimitsAndWhetherSensorsReachTheCamera) {
    // The last row is a product id without limits of its own: it gets 0 to 10000, and its sensors
    // are made without the command channel. The other rows form two groups, 60 to 8000 and 40 to
    // 2000.
    const struct {
        uint16_t pid;
        uint16_t colorPid;
        uint32_t min;
        uint32_t max;
        bool commandSensors;
    } cases[] = {
        {0x0632, 0x0532, 60, 8000, true}, {0x0636, 0x0536, 60, 8000, true},  {0x0633, 0x0533, 40, 2000, true},
        {0x0637, 0x0537, 40, 2000, true}, {0x0100, 0x0508, 0, 10000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pid);
        // platform_ is replaced directly, because platform() would hand back the camera of the
        // previous row.
        platform_ = std::make_shared<EmulatedPlatform>(kxemu::quiloCamera({1, {2}}, "QL0001", c.pid, c.colorPid));
        const auto device = open();
        uint32_t range[2] = {};
        uint32_t size = sizeof range;
        device->getStructuredData(KX_SDK_DATA_DEPTH_VALUE_LIMIT_RANGE, range, &size);
        EXPECT_EQ(size, 8u);
        EXPECT_EQ(range[0], c.min);
        EXPECT_EQ(range[1], c.max);
        EXPECT_EQ(device->getDepthProcessParam().maxDepth, static_cast<int32_t>(c.max));
        // A sensor without the command channel keeps its own supported set.
        EXPECT_EQ(supportedOf(*device->getSensor(KX_SENSOR_DEPTH)).empty(), c.commandSensors);
        // Comparing the match itself with the flag tests both directions: the list must be exactly
        // 2001 and 2002 where sensors reach the camera, and must be something else where they do
        // not.
        EXPECT_EQ(supportedOf(*device->getSensor(KX_SENSOR_IR)) == std::vector<uint32_t>({2001, 2002}),
                  c.commandSensors);
    }
}

TEST_F(QuiloDevice, DefaultProfilesComeFromCompleteKeySets) {
    // The file must exist before open(), which is when the device takes its defaults from it.
    kxtest::writeFile("KavrixSDKConfig_v1.0.xml",
                      "<Config><Device><QuiloPlus>"
                      "<Depth><Width>320</Width><Height>240</Height><FPS>30</FPS><Format>MJPG</Format></Depth>"
                      "<Color><Width>1280</Width><Height>720</Height><FPS>30</FPS><Format>YUY2</Format></Color>"
                      "<IR><Width>640</Width><Height>480</Height><Format>Y16</Format></IR>"
                      "</QuiloPlus></Device></Config>");
    const auto device = open();

    const auto depth =
        std::dynamic_pointer_cast<VideoStreamProfile>(device->getSensor(KX_SENSOR_DEPTH)->getDefaultStreamProfile());
    // An assertion that ends the test, since the next lines dereference the profile. A wrong
    // profile type would also give null here.
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->getWidth(), 320u);
    // The file says MJPG for depth, yet the chosen profile is RLE. For colour, YUY2 likewise
    // selects YUYV.
    EXPECT_EQ(depth->getFormat(), KX_FORMAT_RLE);
    const auto color =
        std::dynamic_pointer_cast<VideoStreamProfile>(device->getSensor(KX_SENSOR_COLOR)->getDefaultStreamProfile());
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->getHeight(), 720u);
    EXPECT_EQ(color->getFormat(), KX_FORMAT_YUYV);
    // The IR keys have no frame rate: the sensor keeps its own default.
    EXPECT_EQ(device->getSensor(KX_SENSOR_IR)->getDefaultStreamProfile(), nullptr);
}

// A missing file is a normal case: it is noted once as information, and no sensor is given a
// default profile.
TEST_F(QuiloDevice, WithoutAConfigurationFileTheSensorsKeepTheirOwnDefaults) {
    kxtest::LogCapture log;
    const auto device = open();
    EXPECT_EQ(log.find("Default config file is not loaded !", google::GLOG_INFO).size(), 1u);
    for (const auto& sensor : device->getSensorList()) {
        EXPECT_EQ(sensor->getDefaultStreamProfile(), nullptr);
    }
}

TEST_F(QuiloDevice, TemperatureCompensationTravelsInsideRawData4015) {
    const auto device = open();
    platform_->engine()->clearLog();

    std::array<uint8_t, 16> params{};
    uint32_t size = sizeof params;
    device->getStructuredData(KX_DATA_TYPE_TEMP_COMPENSATE_PARA, params.data(), &size);
    EXPECT_EQ(size, 16u);
    // Checking the first and the last byte shows that the 16 bytes were cut from the right place
    // in the larger raw record, neither shifted nor cut short.
    EXPECT_EQ(params[0], 0x11);
    EXPECT_EQ(params[15], 0x0F);
    const std::vector<uint16_t> read = kxtest::opcodesOf(*platform_->engine());
    // The number of chunks in between depends on the record's size, so the test pins down just the
    // start and the end of the transfer.
    EXPECT_EQ(read.front(), static_cast<uint16_t>(Opcode::RawDataReadInit));
    EXPECT_EQ(read.back(), static_cast<uint16_t>(Opcode::RawDataReadFinish));

    const std::array<uint8_t, 16> written = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    device->setStructuredData(KX_DATA_TYPE_TEMP_COMPENSATE_PARA, written.data(), 16);
    std::array<uint8_t, 16> params2{};
    std::vector<uint8_t> expected = kxemu::temperatureCompensationRecord(written);
    // The whole raw record is compared, so a write has to produce the bytes around the 16
    // parameters correctly too.
    EXPECT_EQ(platform_->engine()->rawData(4015), expected);

    // From here on, only wrong sizes are tried. 12 bytes to write and room for 8 to read are both
    // refused before any raw transfer starts.
    platform_->engine()->clearLog();
    EXPECT_EQ(errorOf([&] { device->setStructuredData(KX_DATA_TYPE_TEMP_COMPENSATE_PARA, written.data(), 12); }),
              "data size error:1039");
    size = 8;
    EXPECT_EQ(errorOf([&] { device->getStructuredData(KX_DATA_TYPE_TEMP_COMPENSATE_PARA, params2.data(), &size); }),
              "data size error:1039");
    EXPECT_TRUE(platform_->engine()->exchanges().empty());
}

TEST_F(QuiloDevice, ColourMirrorAndFlipAreBitsOfTheColourPartsRollControl) {
    const auto device = open();
    platform_->engine()->clearLog();
    device->setDeviceProperty(KX_DEVICE_PROPERTY_COLOR_MIRROR_BOOL, 1);
    // Mirror is bit 0 and flip is bit 1. Setting the flip must keep the mirror, so the control
    // goes from 1 to 1 | 2 = 3.
    EXPECT_EQ(colorRoll(), 1);
    device->setDeviceProperty(KX_DEVICE_PROPERTY_COLOR_FLIP_BOOL, 1);
    EXPECT_EQ(colorRoll(), 3);
    uint32_t value = 0;
    device->getDeviceProperty(KX_DEVICE_PROPERTY_COLOR_FLIP_BOOL, &value);
    // The getter returns the masked bit, not a 0 or 1: with the control at 3, flip reads as 3 & 2
    // = 2 and mirror as 3 & 1 = 1.
    EXPECT_EQ(value, 2u);
    device->getDeviceProperty(KX_DEVICE_PROPERTY_COLOR_MIRROR_BOOL, &value);
    EXPECT_EQ(value, 1u);

    // A bit already as asked is not written again.
    const auto color = platform_->function(0, kColorPart);
    const unsigned requests = color->controlRequests();
    device->setDeviceProperty(KX_DEVICE_PROPERTY_COLOR_MIRROR_BOOL, 1);
    // One more request means that the current roll was read and, as bit 0 was already set, no
    // write followed.
    EXPECT_EQ(color->controlRequests(), requests + 1);
    device->setDeviceProperty(KX_DEVICE_PROPERTY_COLOR_MIRROR_BOOL, 2);  // bit 0 counts
    // The value 2 has bit 0 clear, so it switches the mirror off: 3 becomes 2 and the flip bit
    // survives.
    EXPECT_EQ(colorRoll(), 2);
    // The roll travels over the colour part's own UVC controls, so the command channel sees none
    // of these calls.
    EXPECT_TRUE(platform_->engine()->exchanges().empty());
}

TEST_F(QuiloDevice, ColourPropertiesNeedTheColourPart) {
    kxemu::CameraDescription camera = kxemu::quiloCamera({1, {2}});
    // The failure has to be set before open(), which is when the colour sensor would be made.
    // Depth and IR are on part 0 and are not affected.
    platform(camera)->failUvcInterface(0, kColorPart);
    kxtest::LogCapture log;
    const auto device = open();
    EXPECT_EQ(log.find("createRgbSensor failed!", google::GLOG_ERROR).size(), 1u);
    // Losing the colour part is logged but does not prevent the device from being made; it merely
    // has one sensor fewer.
    EXPECT_EQ(device->getSensorList().size(), 2u);
    uint32_t value = 0;
    // Both ids are still accepted by the table, so the refusal comes later, when the device finds
    // no colour part to pass them to.
    EXPECT_EQ(errorOf([&] { device->getDeviceProperty(KX_DEVICE_PROPERTY_COLOR_FLIP_BOOL, &value); }),
              "unsuppoted operation for this device");
    EXPECT_EQ(errorOf([&] { device->setDeviceProperty(KX_DEVICE_PROPERTY_COLOR_MIRROR_BOOL, 1); }),
              "unsuppoted operation for this device");
}

TEST_F(QuiloDevice, ServesItsOwnIdsAndRefusesWhatItsTableLacks) {
    const auto device = open();
    device->setDeviceProperty(KX_DEVICE_PROPERTY_IR_MIRROR_BOOL, 1);
    EXPECT_TRUE(device->getSensor(KX_SENSOR_IR)->isMirror());
    uint32_t value = 0;
    device->getDeviceProperty(KX_DEVICE_PROPERTY_IR_MIRROR_BOOL, &value);
    EXPECT_EQ(value, 1u);

    const uint32_t range[2] = {100, 3000};
    device->setStructuredData(KX_SDK_DATA_DEPTH_VALUE_LIMIT_RANGE, range, 8);
    uint32_t read[2] = {};
    uint32_t size = 8;
    device->getStructuredData(KX_SDK_DATA_DEPTH_VALUE_LIMIT_RANGE, read, &size);
    EXPECT_EQ(read[1], 3000u);
    // The new limits can be read back, but the maximum in the processing settings stays at the
    // product's 8000 and does not become 3000.
    EXPECT_EQ(device->getDepthProcessParam().maxDepth, 8000);  // stored only

    // Cleared after the calls that succeed, so the final check speaks for the refusals alone.
    platform_->engine()->clearLog();
    EXPECT_EQ(errorOf([&] { device->setStructuredData(KX_SDK_DATA_DEPTH_VALUE_LIMIT_RANGE, range, 4); }),
              "data size error:3500");
    EXPECT_EQ(errorOf([&] { device->setDeviceProperty(KX_SDK_PROPERTY_DEPTH_RLE_DECODE_BOOL, 1); }),
              "property unsupported! id=3006");
    // Id 1000 is listed for reading only, so the write fails on permission 2.
    EXPECT_EQ(errorOf([&] { device->setStructuredData(KX_DATA_TYPE_VERSIONS, range, 8); }),
              "You have no permission to access this property! id=1000, check permision=2");
    EXPECT_EQ(errorOf([&] { device->syncDeviceTime(); }), "unsupported syncDeviceTime!");
    EXPECT_TRUE(platform_->engine()->exchanges().empty());
}

TEST_F(QuiloDevice, CameraParametersFollowTheDepthMirror) {
    const auto device = open();
    // The expected values are built from the depth size 640x480 and the colour size 1280x720;
    // index 2 of the intrinsics is cx.
    const kxemu::CameraParameters parameters = kxemu::defaultCameraParameters(640, 480, 1280, 720);
    EXPECT_FLOAT_EQ(device->getCameraIntrinsic(KX_SENSOR_DEPTH).cx, parameters.depthIntrinsics[2]);
    device->setDeviceProperty(KX_DEVICE_PROPERTY_DEPTH_MIRROR_BOOL, 1);
    // Mirroring moves column c to 640 - c - 1, so column 0 becomes 639, and the principal point
    // moves the same way. The value is read for IR here, which shows that the depth mirror applies
    // to its intrinsics as well.
    EXPECT_FLOAT_EQ(device->getCameraIntrinsic(KX_SENSOR_IR).cx, 640 - parameters.depthIntrinsics[2] - 1);
    // A left-right mirror also turns the sign of the distortion term p2, at index 3 of the record.
    EXPECT_FLOAT_EQ(device->getCameraDistortion(KX_SENSOR_DEPTH).p2, -parameters.depthDistortion[3]);
    // The colour sensor does not serve the roll: its image counts as not mirrored.
    EXPECT_FLOAT_EQ(device->getCameraIntrinsic(KX_SENSOR_COLOR).cx, parameters.colorIntrinsics[2]);
    // With the depth mirror on, this rotation term still comes back as the camera recorded it.
    EXPECT_FLOAT_EQ(device->getD2CTransform().rot[1], parameters.rotation[1]);
}

}  // namespace
}  // namespace libkxsensor
