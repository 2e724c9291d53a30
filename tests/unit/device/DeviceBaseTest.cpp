// The common device base: the one-time version read, sensor lookup, state callbacks, the state
// monitor slot and the operations no family overrides here.
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestDevice.hpp"
#include "common/Types.hpp"
#include "core/sensor/UvcDepthSensor.hpp"
#include "core/sensor/UvcIrSensor.hpp"
#include "kxemu/CameraRecords.hpp"
#include "kxtest/FakeUvcDevice.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/MockHostProtocol.hpp"

namespace libkxsensor {
namespace {

using kxtest::EmulatedCamera;
using kxtest::errorOf;
using kxtest::FakeUvcDevice;
using kxtest::TestDevice;
using kxtest::Via;
using ::testing::Return;

// Converted to uint16_t once, so it can be compared directly with the list opcodesOf returns.
constexpr uint16_t kGetStructuredData = static_cast<uint16_t>(wire::Opcode::GetStructuredData);

class DeviceBase : public ::testing::Test {
protected:
    // Built anew for each test, so exchanges() starts empty and lists just what the device under
    // test caused. Several tests rely on this to show that an operation never reached the camera.
    EmulatedCamera camera_{Via::ControlTransfer};
};

TEST_F(DeviceBase, VersionRecordIsReadOnceIntoTheDevicesOwnRecord) {
    // The serial given here has 19 characters, of which 15 survive in the check below. The record
    // is stored under id 1000, the id that the device's property table lists as readable.
    camera_.engine->setStructuredData(1000, kxemu::versionRecord("2.4.1", "SN-ABCDEFGHIJKLMNOP", "Quilo Test"));
    // The test keeps its own reference to the matched record, so it can check at the end that the
    // version read did not write into it.
    const std::shared_ptr<DeviceInfo> matched = TestDevice::matchedRecord();
    TestDevice device(kxtest::commandOver(camera_), {{1000, "r"}}, {}, matched);

    const std::shared_ptr<DeviceInfo> info = device.getDeviceInfo();
    EXPECT_EQ(info->name, "Quilo Test");
    EXPECT_EQ(info->firmwareVersion, "2.4.1");
    // The serial field holds 16 bytes; the emulator cuts the text to leave its NUL.
    EXPECT_EQ(info->serialNumber, "SN-ABCDEFGHIJKL");
    // Compares pointers: a second call hands out the same record object, not a fresh copy.
    EXPECT_EQ(device.getDeviceInfo(), info);
    // One exchange after two calls to getDeviceInfo shows that the second was answered without the
    // camera.
    EXPECT_EQ(kxtest::opcodesOf(*camera_.engine), std::vector<uint16_t>{kGetStructuredData});
    // The record a device list hands out is left as matched.
    EXPECT_EQ(matched->name, "Matched");
    EXPECT_EQ(matched->serialNumber, "M0001");
}

TEST_F(DeviceBase, AFailedVersionReadKeepsTheMatchedTextsAndIsNotRepeated) {
    // Capturing starts before the device is built, so the error is counted whether the read
    // happens in the constructor or on the first getDeviceInfo.
    kxtest::LogCapture log;
    TestDevice device(kxtest::commandOver(camera_), {});  // 1000 is not in the table

    EXPECT_EQ(device.getDeviceInfo()->name, "Matched");
    EXPECT_EQ(device.getDeviceInfo()->firmwareVersion, "0.0.1");
    EXPECT_EQ(device.getDeviceInfo()->serialNumber, "M0001");
    // Three calls above, yet one error line: a failed read counts as done and is not tried again.
    EXPECT_EQ(log.find("get device versions failed", google::GLOG_ERROR).size(), 1u);
    // The property table refuses id 1000 before a request is sent, so the failure costs no
    // traffic.
    EXPECT_TRUE(camera_.engine->exchanges().empty());
}

TEST_F(DeviceBase, WithoutACommandChannelNothingIsReadNowOrLater) {
    // The table does allow id 1000 here, so it is the null command alone that prevents the read.
    TestDevice device(nullptr, {{1000, "r"}});
    EXPECT_EQ(device.getDeviceInfo()->name, "Matched");
    EXPECT_EQ(device.getDeviceInfo()->name, "Matched");
    EXPECT_TRUE(camera_.engine->exchanges().empty());
}

TEST_F(DeviceBase, GetSensorGivesTheLastSensorOfTheType) {
    // Two IR sensors surround the depth sensor, so first and last of a type are different objects
    // and the lookup rule becomes visible.
    auto first = std::make_shared<UvcIrSensor>(std::make_shared<FakeUvcDevice>());
    auto depth = std::make_shared<UvcDepthSensor>(std::make_shared<FakeUvcDevice>(), DepthProcessParam{});
    auto second = std::make_shared<UvcIrSensor>(std::make_shared<FakeUvcDevice>());
    TestDevice device(nullptr, {}, {first, depth, second});

    EXPECT_EQ(device.getSensor(KX_SENSOR_IR), second);
    EXPECT_EQ(device.getSensor(KX_SENSOR_DEPTH), depth);
    // A type the device does not have gives null, not an exception, so callers must check the
    // result.
    EXPECT_EQ(device.getSensor(KX_SENSOR_COLOR), nullptr);
    // The list keeps every sensor in the order given, including the first IR sensor that getSensor
    // no longer reaches.
    EXPECT_EQ(device.getSensorList(), (std::vector<std::shared_ptr<ISensor>>{first, depth, second}));
}

TEST_F(DeviceBase, StateCallbackIdsStartAtOneAndAreNeverReused) {
    TestDevice device(nullptr, {});
    EXPECT_EQ(device.setDeviceStateChangedCallback([](DEVICE_STATE) {}), 1u);
    EXPECT_EQ(device.setDeviceStateChangedCallback([](DEVICE_STATE) {}), 2u);
    // Clearing removes callbacks 1 and 2 but does not restart the counter. The next id is 3, so an
    // old id can never remove a newer callback by accident.
    device.clearDeviceStateChangedCallbacks();
    EXPECT_EQ(device.setDeviceStateChangedCallback([](DEVICE_STATE) {}), 3u);
    device.removeDeviceStateChangedCallback(3);
    // Id 42 was never handed out; removing it is silently ignored and does not disturb the next
    // id, 4.
    device.removeDeviceStateChangedCallback(42);
    EXPECT_EQ(device.setDeviceStateChangedCallback([](DEVICE_STATE) {}), 4u);
}

TEST_F(DeviceBase, DeviceStateIsReadIntoAZeroedRecordThroughTheTable) {
    camera_.engine->setStructuredData(1025, kxemu::deviceStateRecord(7));
    TestDevice device(kxtest::commandOver(camera_), {{1025, "r"}});
    const DEVICE_STATE state = device.getDeviceState();
    EXPECT_EQ(state.state, 7u);
    // A byte far into the data array is checked as well, so copying only the leading state field
    // would not pass.
    EXPECT_EQ(state.data[255], 7);

    // A record longer than DEVICE_STATE is an error, never an overrun.
    camera_.engine->setStructuredData(1025, std::vector<uint8_t>(sizeof(DEVICE_STATE) + 4, 1));
    EXPECT_THAT(errorOf([&] { device.getDeviceState(); }), ::testing::HasSubstr("data size error"));

    // Same camera, which still holds record 1025, but an empty table: the refusal comes from the
    // table and names the id.
    TestDevice unlisted(kxtest::commandOver(camera_), {});
    EXPECT_EQ(errorOf([&] { unlisted.getDeviceState(); }), "property unsupported! id=1025");
}

TEST_F(DeviceBase, TimeSyncIsRefusedWithoutTouchingTheCameraUnlessSupported) {
    TestDevice device(kxtest::commandOver(camera_), {});
    EXPECT_EQ(errorOf([&] { device.syncDeviceTime(); }), "unsupported syncDeviceTime!");
    EXPECT_TRUE(camera_.engine->exchanges().empty());

    // A mocked protocol replaces the emulator here, so the test can dictate what the time sync
    // returns.
    auto protocol = std::make_shared<kxtest::MockHostProtocol>();
    auto command = std::make_shared<DeviceCommand>();
    command->setProtocol(protocol);
    TestDevice synced(command, {});
    synced.syncSupported = true;
    // The answers are used up in order: 0 makes the first call throw, and 3 is returned unchanged
    // by the second. A third call would break the expectation.
    EXPECT_CALL(*protocol, syncDeviceTime()).WillOnce(Return(0)).WillOnce(Return(3));
    EXPECT_EQ(errorOf([&] { synced.syncDeviceTime(); }), "syncDeviceTime failed!");
    EXPECT_EQ(synced.syncDeviceTime(), 3u);
}

TEST_F(DeviceBase, OperationsNoFamilyServesHereRefuseOrDoNothing) {
    TestDevice device(kxtest::commandOver(camera_), {});
    // Each row pairs a call with the exact text and exception type it must raise. Texts are
    // compared whole, so even a trailing space matters to these rows.
    const struct {
        std::function<void()> call;
        std::string error;
        uint32_t type;
    } cases[] = {
        {[&] { device.getDeviceDefault(); }, "getDeviceDefault in not implemented ", KX_EXCEPTION_TYPE_NOT_IMPLEMENTED},
        {[&] { device.enableAdvanceMode(); }, "enableAdvanceMode in not implemented ",
         KX_EXCEPTION_TYPE_NOT_IMPLEMENTED},
        {[&] { device.enableEngineering(); }, "enableEngineering in not implemented ",
         KX_EXCEPTION_TYPE_NOT_IMPLEMENTED},
        {[&] { device.getCameraIntrinsic(KX_SENSOR_DEPTH); }, "unsuppoted operation for this device",
         KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION},
        {[&] { device.getCameraDistortion(KX_SENSOR_COLOR); }, "unsuppoted operation for this device",
         KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION},
        {[&] { device.getD2CTransform(); }, "unsuppoted operation for this device",
         KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Reached only when the call returns normally. The failure is not fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << "no error, expected " << c.error;
        } catch (const libkxsensor_exception& error) {
            EXPECT_EQ(error.what(), c.error);
            EXPECT_EQ(error.get_exception_type(), c.type);
        }
    }
    bool called = false;
    // Both transfers report refusal through their return value alone. They do not throw, and the
    // callback flag checked below must stay false.
    EXPECT_FALSE(device.deviceUpgrade(
        "image.bin", [&](KXUpgradeState, const char*, uint8_t) { called = true; }, false));
    EXPECT_FALSE(device.sendFile(
        "a", "b", [&](KXFileTranState, const char*, uint8_t) { called = true; }, true));
    EXPECT_FALSE(called);
    EXPECT_EQ(device.getFrameSyncSensorTypes(), (std::vector<uint32_t>{KX_SENSOR_COLOR, KX_SENSOR_DEPTH}));
    // The device had a working command channel throughout, so an empty list means that none of
    // these operations tried to use it.
    EXPECT_TRUE(camera_.engine->exchanges().empty());
}

TEST_F(DeviceBase, DestructionEndsAStateMonitorInTheMiddleOfItsWait) {
    // Declared outside the block so that it outlives the device and its monitor, and atomic
    // because the callback may run on another thread.
    std::atomic<int> calls{0};
    {
        TestDevice device(nullptr, {});
        device.setDeviceStateChangedCallback([&](DEVICE_STATE) { ++calls; });
        // With an interval of one hour, a destructor that waited for the interval to run out would
        // hang the test. It has to wake the monitor instead.
        device.startDeviceStateMonitor(std::chrono::hours(1));
    }                            // returns within the test's time limit, not after an hour
    EXPECT_EQ(calls.load(), 0);  // this device has no state to read
}

}  // namespace
}  // namespace libkxsensor
