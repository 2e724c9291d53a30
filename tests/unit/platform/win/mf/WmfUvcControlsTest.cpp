// The UVC device's controls: the table, exposure, automatic switches and the extension unit.
#include <cstring>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "UvcTestCameras.hpp"
#include "common/Types.hpp"
#include "core/command/VendorExtensionUnit.hpp"
#include "core/command/VendorUsbHostProtocol.hpp"
#include "kxtest/EmulatedUvcCamera.hpp"
#include "platform/win/mf/UvcControlTable.hpp"
#include "platform/win/mf/WmfUvcDevice.hpp"

namespace libkxsensor::pal {
namespace {

using namespace uvctest;
using kxemu::UvcControlUnit;
using kxtest::EmulatedUvcCamera;

// The colour function's interface number. The interfaces are numbered 0, 2 and 4, so it is entry 2
// in the camera description's list of UVC functions.
constexpr uint8_t kColorMi = 4;

// Reads the first four bytes in the machine's own byte order, so the vector must hold at least
// that many. Copying avoids reading an int32_t from memory that may not be aligned for it.
int32_t valueOf(const std::vector<uint8_t>& bytes) {
    int32_t value = 0;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

// The order is minimum, maximum, step, default; the expected lists below rely on it.
std::vector<int32_t> valuesOf(const ControlRange& range) {
    return {valueOf(range.min), valueOf(range.max), valueOf(range.step), valueOf(range.def)};
}

// The device is already powered on when a test body starts, since controls are refused without
// power. The function is the camera's own side, used to see what really arrived there.
class ColorControls : public testing::Test {
protected:
    ColorControls() { device_->setPowerState(PowerState::On); }

    // Has to stay the first member: members are initialised in the order of declaration, and the
    // next two are obtained from the camera.
    EmulatedUvcCamera camera_;
    std::shared_ptr<WmfUvcDevice> device_ = camera_.open(kColorMi);
    std::shared_ptr<kxemu::UvcFunctionDevice> function_ = camera_.function(kColorMi);
};

// Ties a control number of the library to the unit and property number it must reach in the
// camera. The new value has to differ from the default, or a write that never arrived would go
// unnoticed.
struct ControlCase {
    uint32_t control;
    UvcControlUnit unit;
    int32_t property;
    int32_t defaultValue;
    int32_t newValue;
};

class ControlTable : public ColorControls, public testing::WithParamInterface<ControlCase> {};

// Every plain control reads the camera's value, writes it in manual mode and reports its range.
TEST_P(ControlTable, ReachesItsProperty) {
    const ControlCase& c = GetParam();
    // A value that is no control's default, so a call that returns true without writing its result
    // is caught.
    int32_t value = -12345;
    ASSERT_TRUE(device_->getPu(c.control, value));
    EXPECT_EQ(value, c.defaultValue);
    ASSERT_TRUE(device_->setPu(c.control, c.newValue));
    // Read from the emulated function rather than through the device, so a mix-up of properties
    // that is the same for reading and writing cannot cancel itself out.
    const auto setting = function_->control(c.unit, c.property);
    ASSERT_TRUE(setting.has_value());
    EXPECT_EQ(setting->value, c.newValue);
    // Writing a value also ends the automatic mode, which matters for white balance (property 7),
    // as it starts out automatic.
    EXPECT_FALSE(setting->automatic);
    // This control's range is a fixed one that is not read from the camera; it is checked in
    // FixedRangesNeedNeitherPowerNorTheCamera.
    if (c.control != KX_SENSOR_PROPERTY_AUTO_EXPOSURE_PRIORITY_INT) {
        EXPECT_EQ(valueOf(device_->getPuRange(c.control).def), c.defaultValue);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ControlTable,
                         testing::Values(ControlCase{2005, UvcControlUnit::ProcessingUnit, 0, 0, -10},
                                         ControlCase{2009, UvcControlUnit::ProcessingUnit, 1, 50, 60},
                                         ControlCase{2014, UvcControlUnit::ProcessingUnit, 2, 0, 90},
                                         ControlCase{2008, UvcControlUnit::ProcessingUnit, 3, 64, 10},
                                         ControlCase{2006, UvcControlUnit::ProcessingUnit, 4, 50, 51},
                                         ControlCase{2010, UvcControlUnit::ProcessingUnit, 5, 300, 100},
                                         ControlCase{2004, UvcControlUnit::ProcessingUnit, 7, 4600, 5000},
                                         ControlCase{2013, UvcControlUnit::ProcessingUnit, 8, 1, 2},
                                         ControlCase{2002, UvcControlUnit::ProcessingUnit, 9, 0, 40},
                                         ControlCase{2015, UvcControlUnit::ProcessingUnit, 13, 1, 2},
                                         ControlCase{2011, UvcControlUnit::CameraTerminal, 2, 0, 3},
                                         ControlCase{2012, UvcControlUnit::CameraTerminal, 19, 0, 1}),
                         [](const testing::TestParamInfo<ControlCase>& info) {
                             // The control number becomes the test's name, so it may occur only
                             // once in the rows above.
                             return std::to_string(info.param.control);
                         });

// The camera counts in powers of two of a second, the library in units of 100 microseconds, so the
// library value is 10000 * 2^camera with the fraction cut off: -5 gives 312.5, hence 312, and -13
// gives 1.22, hence 1. The way back must make up for the lost fraction: log2(0.0312) is slightly
// below -5, and rounding down would give -6.
TEST(ExposureUnits, ConvertBetweenLogSecondsAndHundredMicroseconds) {
    struct Case {
        LONG camera;
        int32_t library;
    };
    for (const Case c : {Case{-5, 312}, Case{-6, 156}, Case{0, 10000}, Case{-1, 5000}, Case{-13, 1}}) {
        EXPECT_EQ(exposureToLibrary(c.camera), c.library) << c.camera;
        EXPECT_EQ(exposureToCamera(c.library), c.camera) << c.library;
    }
    // 2^40 seconds is far more than an int32_t can hold in these units, so the result stops at the
    // largest value instead of wrapping.
    EXPECT_EQ(exposureToLibrary(40), INT32_MAX);  // a camera value beyond int32 saturates
}

TEST_F(ColorControls, ExposureIsConvertedBothWays) {
    int32_t value = 0;
    ASSERT_TRUE(device_->getPu(KX_SENSOR_PROPERTY_EXPOSURE_INT, value));
    EXPECT_EQ(value, 156);  // the camera's -6
    ASSERT_TRUE(device_->setPu(KX_SENSOR_PROPERTY_EXPOSURE_INT, 312));
    EXPECT_EQ(function_->control(UvcControlUnit::CameraTerminal, 4)->value, -5);
    // The ends of the range and the default are converted like a value: 5000 stands for the
    // camera's -1 and 156 for its -6. The default stays at 156 although 312 has just been set.
    EXPECT_EQ(valuesOf(device_->getPuRange(KX_SENSOR_PROPERTY_EXPOSURE_INT)), (std::vector<int32_t>{1, 5000, 1, 156}));
}

// The conversion takes a logarithm, which has no value for zero or less, so such a value has to be
// turned down before it is converted. The unchanged request counter shows that nothing was sent.
TEST_F(ColorControls, AnExposureOfZeroOrLessIsRefusedWithoutReachingTheCamera) {
    const unsigned requests = function_->controlRequests();
    for (int32_t value : {0, -100}) {
        EXPECT_THROW(device_->setPu(KX_SENSOR_PROPERTY_EXPOSURE_INT, value), windows_pal_exception);
    }
    EXPECT_EQ(function_->controlRequests(), requests);
}

// The switch has no property of its own in the camera: it is the automatic flag of the property
// named here, whose value the camera falls back to when the switch goes off.
struct AutoCase {
    uint32_t control;
    UvcControlUnit unit;
    int32_t property;
    int32_t defaultValue;
};

class AutoSwitch : public ColorControls, public testing::WithParamInterface<AutoCase> {};

TEST_P(AutoSwitch, OnIsAutomaticOffRestoresTheDefault) {
    const AutoCase& c = GetParam();
    int32_t on = 0;
    ASSERT_TRUE(device_->getPu(c.control, on));
    EXPECT_EQ(on, 1);  // the colour camera starts in automatic mode
    // Switching off has to write some value along with the manual flag, and that value is the
    // default, not what the automatic mode had last chosen.
    ASSERT_TRUE(device_->setPu(c.control, 0));
    EXPECT_EQ(function_->control(c.unit, c.property)->value, c.defaultValue);
    EXPECT_FALSE(function_->control(c.unit, c.property)->automatic);
    ASSERT_TRUE(device_->getPu(c.control, on));
    EXPECT_EQ(on, 0);
    // Back from manual to automatic, so the switch is seen to work in both directions.
    ASSERT_TRUE(device_->setPu(c.control, 1));
    EXPECT_TRUE(function_->control(c.unit, c.property)->automatic);
}

INSTANTIATE_TEST_SUITE_P(Switches, AutoSwitch,
                         testing::Values(AutoCase{KX_SENSOR_PROPERTY_ENABLE_AUTO_EXPOSURE_BOOL,
                                                  UvcControlUnit::CameraTerminal, 4, -6},
                                         AutoCase{KX_SENSOR_PROPERTY_ENABLE_AUTO_WHITE_BALANCE_BOOL,
                                                  UvcControlUnit::ProcessingUnit, 7, 4600}));

// The two switches and the exposure priority have ranges that are known in advance, so they can be
// asked for right after opening. The device is never powered here, and the request counter has to
// stay at zero.
TEST(WmfUvcControls, FixedRangesNeedNeitherPowerNorTheCamera) {
    EmulatedUvcCamera camera;
    const auto device = camera.open(kColorMi);
    EXPECT_EQ(valuesOf(device->getPuRange(KX_SENSOR_PROPERTY_ENABLE_AUTO_EXPOSURE_BOOL)),
              (std::vector<int32_t>{0, 1, 1, 1}));
    EXPECT_EQ(valuesOf(device->getPuRange(KX_SENSOR_PROPERTY_ENABLE_AUTO_WHITE_BALANCE_BOOL)),
              (std::vector<int32_t>{0, 1, 1, 1}));
    EXPECT_EQ(valuesOf(device->getPuRange(KX_SENSOR_PROPERTY_AUTO_EXPOSURE_PRIORITY_INT)),
              (std::vector<int32_t>{0, 1, 1, 0}));
    EXPECT_EQ(camera.function(kColorMi)->controlRequests(), 0u);
}

// The refusal names the interface that was needed: video_proc for processing unit controls and
// camera_control for camera terminal controls. The control is therefore assigned to its unit
// before the power is checked.
TEST(WmfUvcControls, AnUnpoweredDeviceRefusesEveryCameraControl) {
    EmulatedUvcCamera camera;
    const auto device = camera.open(kColorMi);
    int32_t value = 0;
    for (uint32_t control : {2002u, 2003u, 2005u, 2015u}) {
        EXPECT_EQ(errorOf([&] { device->getPu(control, value); }), "Device must be powered to query video_proc!");
        EXPECT_EQ(errorOf([&] { device->setPu(control, 1); }), "Device must be powered to query video_proc!");
    }
    for (uint32_t control : {2000u, 2001u, 2011u, 2012u}) {
        EXPECT_EQ(errorOf([&] { device->getPu(control, value); }), "Device must be powered to query camera_control!");
    }
    // Unlike the fixed ranges, the exposure range comes from the camera and so needs power too.
    EXPECT_EQ(errorOf([&] { device->getPuRange(2001); }), "Device must be powered to query camera_control!");
}

TEST(WmfUvcControls, ASourceWithoutCameraTerminalControls) {
    kxemu::CameraDescription description = kxemu::quilo2Camera(kLocation);
    auto& controls = description.devices[0].uvc[2].controls;
    // Takes the camera terminal controls away from the colour function only. This is done before
    // the emulated camera is built from the description.
    std::erase_if(controls, [](const kxemu::UvcControl& c) { return c.unit == UvcControlUnit::CameraTerminal; });
    EmulatedUvcCamera camera(description);
    const auto device = camera.open(kColorMi);
    device->setPowerState(PowerState::On);
    int32_t value = 0;
    // A device without the terminal gets a message of its own, so it can be told apart from one
    // that merely has no power.
    const std::string missing =
        "The device does not support camera settings such as zoom, pan, aperture adjustment, or shutter speed.";
    for (uint32_t control : {2000u, 2001u, 2011u, 2012u}) {
        EXPECT_EQ(errorOf([&] { device->getPu(control, value); }), missing) << control;
    }
    EXPECT_TRUE(device->getPu(2005, value));  // the processing unit is still there
}

// Numbers without a row in the control table are refused even on a powered device. Reading and
// writing name the number in the message, while the range query has a fixed text without it.
TEST_F(ColorControls, UnmappedControlsAreRefused) {
    int32_t value = 0;
    for (uint32_t control : {2007u, 2016u}) {
        EXPECT_EQ(errorOf([&] { device_->getPu(control, value); }), "Unsupported control - " + std::to_string(control));
        EXPECT_EQ(errorOf([&] { device_->setPu(control, 1); }), "Unsupported control - " + std::to_string(control));
        EXPECT_EQ(errorOf([&] { device_->getPuRange(control); }), "unsupported control");
    }
}

// Not ready is treated as a passing state: get and set return false instead of raising, and the
// caller's value stays as it was, so the call can be repeated later.
TEST_F(ColorControls, ADeviceThatIsNotReadyAnswersFalseAndLeavesTheValue) {
    for (uint32_t control : {2001u, 2000u, 2005u, 2003u, 2011u}) {
        // One not-ready answer is prepared for each call, so it has to be set up again before the
        // write below.
        function_->answerNotReady(1);
        int32_t value = -777;
        EXPECT_FALSE(device_->getPu(control, value)) << control;
        EXPECT_EQ(value, -777);
        function_->answerNotReady(1);
        // Exposure gets 156, its default, as a value that is valid for the camera; 1 will do for
        // the others.
        EXPECT_FALSE(device_->setPu(control, control == 2001u ? 156 : 1)) << control;
    }
    function_->answerNotReady(1);  // a range read is not spared
    EXPECT_THROW(device_->getPuRange(2005), windows_pal_exception);
}

// Only the not-ready answer is turned into false; a value that the camera rejects still raises.
TEST_F(ColorControls, OtherControlFailuresRaise) {
    EXPECT_THROW(device_->setPu(2005, 1000), windows_pal_exception);  // beyond the camera's range
}

// The extension unit carries the command protocol: a request is a SET, its answer a GET.
class ExtensionUnit : public testing::Test {
protected:
    // Interface 0 is the depth function, the one that has the extension unit.
    EmulatedUvcCamera camera_;
    std::shared_ptr<WmfUvcDevice> device_ = camera_.open(0);
    std::shared_ptr<kxemu::UvcFunctionDevice> function_ = camera_.function(0);
};

// The first request powers the device up by itself and searches the function's topology for the
// unit. The result is kept, so a second request adds no queries, but switching the power off
// discards it: after the next request the count is exactly twice that of the first search.
TEST_F(ExtensionUnit, RequestsPowerTheDeviceUpAndFindTheUnitOncePerPowerUp) {
    VendorUsbHostProtocol protocol(device_);
    int32_t value = 0;
    KXIntPropertyRange range{};
    ASSERT_TRUE(protocol.getPropertyValue(7, &value, &range));
    EXPECT_EQ(device_->getPowerState(), PowerState::On);
    // The number of queries in one search is measured rather than fixed, so the test does not
    // depend on how many nodes the function has.
    const unsigned lookups = function_->topologyQueries();
    EXPECT_GT(lookups, 0u);
    ASSERT_TRUE(protocol.getPropertyValue(7, &value, &range));
    EXPECT_EQ(function_->topologyQueries(), lookups);
    EXPECT_EQ(value, 5);

    device_->setPowerState(PowerState::Off);
    ASSERT_TRUE(protocol.getPropertyValue(7, &value, &range));
    EXPECT_EQ(function_->topologyQueries(), 2 * lookups);
}

TEST_F(ExtensionUnit, ASetIsFollowedByItsGet) {
    VendorUsbHostProtocol protocol(device_);
    // Drops what opening the camera may have logged, so that exactly the two transfers of this one
    // request are counted.
    camera_.engine()->clearLog();
    int32_t value = 0;
    KXIntPropertyRange range{};
    ASSERT_TRUE(protocol.getPropertyValue(7, &value, &range));
    const auto transfers = camera_.engine()->transfers();
    ASSERT_EQ(transfers.size(), 2u);
    EXPECT_EQ(transfers[0].kind, kxemu::TransferKind::ExtensionSet);
    // The request is sent at the control's full size of 64 bytes, whatever the length of the
    // command inside it.
    EXPECT_EQ(transfers[0].bytes.size(), 64u);
    EXPECT_EQ(transfers[1].kind, kxemu::TransferKind::ExtensionGet);
    EXPECT_FALSE(transfers[1].stalled);
}

TEST_F(ExtensionUnit, AFailedSetSkipsTheGet) {
    camera_.engine()->clearLog();
    std::vector<uint8_t> request(10, 0);  // not the control's size: the device stalls it
    uint8_t reply[UvcDevice::xuReadLimit];
    // A marker value: after a failed SET the received length must not be touched, so the caller
    // has to go by the return value.
    uint32_t received = 99;
    EXPECT_FALSE(device_->sendAndReceiveXu(vendorXu, 2, request.data(), 10, 2, reply, &received));
    EXPECT_EQ(received, 99u);
    const auto transfers = camera_.engine()->transfers();
    // A single logged transfer proves that no GET followed the stalled SET.
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].kind, kxemu::TransferKind::ExtensionSet);
    EXPECT_TRUE(transfers[0].stalled);
}

// Direct reads and writes do not prepare the unit themselves, unlike a combined request. They
// return false until initXu has run, and initXu raises as long as the device is not powered. The
// order needed is therefore power on, initXu, then access.
TEST_F(ExtensionUnit, DirectAccessNeedsTheUnitFirst) {
    uint8_t reply[UvcDevice::xuReadLimit];
    uint32_t received = 0;
    EXPECT_FALSE(device_->getXu(vendorXu, 2, reply, &received));
    EXPECT_FALSE(device_->setXu(vendorXu, 2, reply, 64));
    EXPECT_EQ(errorOf([&] { device_->initXu(vendorXu); }), "Extension control can not be initialized before use!");
    device_->setPowerState(PowerState::On);
    device_->initXu(vendorXu);
    // Control 3 answers with 1024 bytes, far more than the 64 of control 2, so the reply buffer is
    // sized by the read limit and not by the request.
    EXPECT_TRUE(device_->getXu(vendorXu, 3, reply, &received));
    EXPECT_EQ(received, 1024u);
}

// A function that lacks the unit makes the combined request return false rather than raise, so the
// caller sees the same result as for a SET that was stalled.
TEST(WmfUvcExtensionUnit, AFunctionWithoutTheUnitCannotCarryRequests) {
    EmulatedUvcCamera camera;
    const auto device = camera.open(2);  // the IR function has no extension unit
    uint8_t request[64] = {};
    uint8_t reply[UvcDevice::xuReadLimit];
    uint32_t received = 0;
    // Without a device-specific node the unit is looked for at node 0, which answers no set.
    EXPECT_FALSE(device->sendAndReceiveXu(vendorXu, 2, request, 64, 2, reply, &received));
}

}  // namespace
}  // namespace libkxsensor::pal
