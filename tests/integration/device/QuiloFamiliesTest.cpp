// The Quilo families opened through the device manager over the process's platform: UVC devices
// of the Windows stand-in and vendor interfaces on the real libusb under the umockdev preload.
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ManagerBedTest.hpp"
#include "common/LittleEndian.hpp"
#include "common/Types.hpp"
#include "core/DeviceManager.hpp"
#include "core/command/WireFormat.hpp"
#include "core/device/Quilo2Device.hpp"
#include "core/device/QuiloUvcDevice.hpp"
#include "core/sensor/ISensor.hpp"
#include "kxemu/CameraRecords.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/TestDirectory.hpp"

namespace libkxsensor {
namespace {

using kxemu::Transport;
using wire::Opcode;

using QuiloFamilies = kxtest::ManagerBedTest;

// An empty log counts as a failure, since all_of is true for an empty range and would let a camera
// that was never spoken to pass. The log is fetched once so that both iterators belong to the same
// vector.
bool carried(const kxemu::ProtocolEngine& engine, Transport via) {
    const auto exchanges = engine.exchanges();
    return !exchanges.empty() && std::all_of(exchanges.begin(), exchanges.end(),
                                             [via](const kxemu::ExchangeRecord& e) { return e.via == via; });
}

// Each device is held for one pass of the loop only, so the first camera is closed again before
// the second is opened.
TEST_F(QuiloFamilies, EachFamilyOpensToItsOwnClassWithItsSensorsAndChannel) {
    kxemu::AttachedCamera& quilo = emulator_->attach(kxemu::quiloCamera({1, {2}}, "QL0001"));
    kxemu::AttachedCamera& quilo2 = emulator_->attach(kxemu::quilo2Camera({1, {3}}, "QII0001"));
    makeManager();

    // The sensor types are compared in order, and the order differs: the first camera lists
    // infrared before colour, the second colour before infrared.
    const struct {
        kxemu::AttachedCamera& camera;
        int32_t pid;
        bool quilo;
        uint8_t vendorInterface;
        std::vector<uint32_t> sensorTypes;
    } cases[] = {
        {quilo, 0x0636, true, 4, {KX_SENSOR_DEPTH, KX_SENSOR_IR, KX_SENSOR_COLOR}},
        {quilo2, 0x0660, false, 6, {KX_SENSOR_DEPTH, KX_SENSOR_COLOR, KX_SENSOR_IR}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pid);
        const std::shared_ptr<IDevice> device = manager_->createDevice(listed(c.pid));
        ASSERT_NE(device, nullptr);
        // Both casts are checked for each camera, so a device of the other family's class fails as
        // well as one of neither class.
        EXPECT_EQ(std::dynamic_pointer_cast<QuiloUvcDevice>(device) != nullptr, c.quilo);
        EXPECT_EQ(std::dynamic_pointer_cast<Quilo2Device>(device) != nullptr, !c.quilo);
        std::vector<uint32_t> types;
        for (const auto& sensor : device->getSensorList()) {
            types.push_back(sensor->getSensorType());
        }
        EXPECT_EQ(types, c.sensorTypes);
        // Nothing has been asked of the device but its sensor list, so opening it must already
        // have put an exchange in the log.
        EXPECT_TRUE(carried(*c.camera.engine(), Transport::ExtensionUnit));
        // The bulk half holds the vendor interface on libusb.
        const std::set<uint8_t> claimed = c.camera.usbDevice(0)->claimedInterfaces();
        // Only membership is checked; the device may hold further interfaces.
        EXPECT_EQ(claimed.count(c.vendorInterface), 1u);
        EXPECT_GT(device->getCameraIntrinsic(KX_SENSOR_DEPTH).fx, 0.0f);
    }
}

TEST_F(QuiloFamilies, WithoutAnExtensionUnitTheRequestsTravelOverLibusb) {
    std::vector<std::shared_ptr<kxemu::ProtocolEngine>> engines;
    for (const auto& camera : {kxemu::quiloCamera({1, {2}}, "QL0001"), kxemu::quilo2Camera({1, {3}}, "QII0001")}) {
        // The test makes the engines itself so that the extension unit already fails when the
        // camera is attached and the device is opened.
        engines.push_back(std::make_shared<kxemu::ProtocolEngine>(camera.command));
        engines.back()->failTransport(Transport::ExtensionUnit, true);
        emulator_->attach(camera, engines.back());
    }
    makeManager();

    for (int32_t pid : {0x0636, 0x0660}) {
        SCOPED_TRACE(pid);
        const std::shared_ptr<IDevice> device = manager_->createDevice(listed(pid));
        ASSERT_NE(device, nullptr);
        EXPECT_GT(device->getCameraIntrinsic(KX_SENSOR_COLOR).fx, 0.0f);

        const std::vector<uint8_t> image = kxemu::patternBytes(0x30000, 3);
        const std::string path = kxtest::writeFile("image.bin", std::string(image.begin(), image.end())).string();
        std::vector<KXUpgradeState> states;
        // With false as the last argument the upgrade has ended when the call returns, so the
        // local vector can be captured by reference and read without a lock.
        EXPECT_TRUE(device->deviceUpgrade(
            path, [&](KXUpgradeState s, const char*, uint8_t) { states.push_back(s); }, false));
        EXPECT_EQ(states.back(), KX_UPGRADE_STAT_DONE);
    }
    // The log covers opening, the intrinsics and the upgrade, so a single exchange recorded over
    // the extension unit at any of these steps fails the check.
    for (const auto& engine : engines) {
        EXPECT_TRUE(carried(*engine, Transport::ControlTransfer));
    }
}

TEST_F(QuiloFamilies, TextsHandedOutFromADeviceListStayValidAfterTheDeviceReadItsVersions) {
    emulator_->attach(kxemu::quiloCamera({1, {2}}, "QL0001"));
    makeManager();
    const std::shared_ptr<DeviceInfo> info = listed(0x0636);
    // Raw pointers into the listed strings, as a caller that keeps the text would hold them, with
    // copies of the contents taken beside them before the device is opened.
    const char* name = info->name.c_str();
    const char* serial = info->serialNumber.c_str();
    const std::string listedName = name;
    const std::string listedSerial = serial;

    const std::shared_ptr<IDevice> device = manager_->createDevice(info);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getDeviceInfo()->name, "Quilo");
    EXPECT_EQ(device->getDeviceInfo()->firmwareVersion, "1.0.0");

    // Compares addresses, not text: the listed name must still sit in the same buffer. Only then
    // are the contents read through the old pointers.
    EXPECT_EQ(name, info->name.c_str());
    EXPECT_EQ(std::string(name), listedName);
    EXPECT_EQ(std::string(serial), listedSerial);
}

TEST_F(QuiloFamilies, AClosedCameraOpensAgain) {
    emulator_->attach(kxemu::quilo2Camera({1, {3}}, "QII0001"));
    makeManager();
    const std::shared_ptr<DeviceInfo> info = listed(0x0660);
    std::shared_ptr<IDevice> device = manager_->createDevice(info);
    ASSERT_NE(device, nullptr);
    // The camera is still held by device, so a second open of the same entry is refused with an
    // exception and not with a null pointer.
    EXPECT_THROW(manager_->createDevice(info), invalid_value_exception);
    // Dropping the last reference closes the camera; the same list entry then serves for the next
    // open, with no new listing in between.
    device.reset();
    EXPECT_NE(manager_->createDevice(info), nullptr);
}

TEST_F(QuiloFamilies, TheManagerSynchronisesTheClocksOfOpenQuilo2Cameras) {
    kxemu::AttachedCamera& first = emulator_->attach(kxemu::quilo2Camera({1, {3}}, "QII0001"));
    kxemu::AttachedCamera& second = emulator_->attach(kxemu::quilo2Camera({1, {4}}, "QII0002"));
    kxemu::AttachedCamera& quilo = emulator_->attach(kxemu::quiloCamera({2, {1}}, "QL0001"));
    makeManager();
    // Keeps all three devices open during the synchronisation, which is about open cameras; a
    // device not stored here would be closed at once.
    std::vector<std::shared_ptr<IDevice>> devices;
    for (const auto& info : manager_->getDeviceInfoList()) {
        devices.push_back(manager_->createDevice(info));
    }
    ASSERT_EQ(devices.size(), 3u);
    for (kxemu::AttachedCamera* camera : {&first, &second, &quilo}) {
        // Clears what opening exchanged, so that a device time found below can only have been
        // written after this point.
        camera->engine()->clearLog();
    }

    manager_->enableMultiDeviceSync(0);

    EXPECT_TRUE(kxtest::deviceTimeWritten(*first.engine()));
    EXPECT_TRUE(kxtest::deviceTimeWritten(*second.engine()));
    // The camera of the other family is open too and must not be sent a time.
    EXPECT_FALSE(kxtest::deviceTimeWritten(*quilo.engine()));
}

}  // namespace
}  // namespace libkxsensor
