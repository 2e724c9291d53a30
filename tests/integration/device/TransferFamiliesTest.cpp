// The time-of-flight, Bellwick and boot-loader families opened through the device manager on
// emulated cameras whose vendor and HID interfaces the real libusb reaches under umockdev.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ManagerBedTest.hpp"
#include "TransferRecorder.hpp"
#include "common/LittleEndian.hpp"
#include "core/command/WireFormat.hpp"
#include "core/device/BellwickUvcDevice.hpp"
#include "core/device/BootDevice.hpp"
#include "core/device/TofUvcDevice.hpp"
#include "core/sensor/ISensor.hpp"
#include "kxemu/BulkFileReceiver.hpp"
#include "kxtest/TestDirectory.hpp"

namespace libkxsensor {
namespace {

using kxemu::Transport;
using kxtest::TransferReport;
using ::testing::ElementsAre;
using wire::Opcode;

using TransferFamilies = kxtest::ManagerBedTest;

// Keeps the order of the device's list, which the ElementsAre checks depend on.
std::vector<uint32_t> sensorTypes(IDevice& device) {
    std::vector<uint32_t> types;
    for (const auto& sensor : device.getSensorList()) {
        types.push_back(sensor->getSensorType());
    }
    return types;
}

// False for an empty log, so a test that allows or expects silence has to check for an empty log
// separately.
bool carriedOnlyBy(const kxemu::ProtocolEngine& engine, Transport via) {
    const auto exchanges = engine.exchanges();
    return !exchanges.empty() && std::all_of(exchanges.begin(), exchanges.end(),
                                             [via](const kxemu::ExchangeRecord& e) { return e.via == via; });
}

TEST_F(TransferFamilies, EveryTimeOfFlightProductOpensWithItsSensorsAndItsPropertySet) {
    // One row for each product. The calibration flag stands for three properties that are
    // supported together or not at all, here only by 0x0668; the indicator light is expected only
    // of 0x0638.
    const struct {
        uint16_t pid;
        bool indicatorLight;  // 83
        bool calibration;     // 84, 15 and 19
    } products[] = {{0x053E, false, false},
                    {0x062E, false, false},
                    {0x0635, false, false},
                    {0x0638, true, false},
                    {0x0668, false, true}};
    std::vector<kxemu::AttachedCamera*> cameras;
    for (const auto& p : products) {
        // The product number is written in decimal, so 0x0668 gives the serial TOF1640.
        const std::string serial = "TOF" + std::to_string(p.pid);
        // The vector's size is read before the new camera is pushed, so the five cameras get the
        // distinct values 1 to 5. The index in cameras matches the row in products, which the loop
        // below relies on.
        cameras.push_back(
            &emulator_->attach(kxemu::tofCamera({1, {static_cast<uint8_t>(cameras.size() + 1)}}, serial, p.pid)));
    }
    makeManager();
    for (size_t i = 0; i < std::size(products); ++i) {
        const auto& p = products[i];
        SCOPED_TRACE(p.pid);
        // Opening by product alone is enough because each product is attached once.
        const std::shared_ptr<IDevice> device = open(p.pid);
        ASSERT_NE(std::dynamic_pointer_cast<TofUvcDevice>(device), nullptr);
        EXPECT_THAT(sensorTypes(*device),
                    ElementsAre(KX_SENSOR_DEPTH, KX_SENSOR_IR, KX_SENSOR_COLOR, KX_SENSOR_ACCEL, KX_SENSOR_GYRO));
        // The vendor interface and the inertial unit's interface, each claimed by one handle.
        EXPECT_EQ(cameras[i]->usbDevice(0)->claimedInterfaces(), (std::set<uint8_t>{0, 7}));
        // Opening need not have sent anything yet, and carriedOnlyBy is false for an empty log, so
        // silence is accepted here. After the intrinsics have been read, the stricter check at the
        // end of the loop demands at least one exchange.
        EXPECT_TRUE(carriedOnlyBy(*cameras[i]->engine(), Transport::ControlTransfer) ||
                    cameras[i]->engine()->exchanges().empty());
        EXPECT_EQ(device->isPropertySupported(KX_DEVICE_PROPERTY_INDICATOR_LIGHT_BOOL), p.indicatorLight);
        for (uint32_t id : {KX_DEVICE_PROPERTY_CALIBRATION_MODE_BOOL, KX_DEVICE_PROPERTY_DEPTH_FLIP_BOOL,
                            KX_DEVICE_PROPERTY_IR_FLIP_BOOL}) {
            EXPECT_EQ(device->isPropertySupported(id), p.calibration) << id;
        }
        EXPECT_EQ(device->getDeviceInfo()->name, "Tof");
        EXPECT_GT(device->getCameraIntrinsic(KX_SENSOR_DEPTH).fx, 0.0f);
        EXPECT_TRUE(carriedOnlyBy(*cameras[i]->engine(), Transport::ControlTransfer));
    }
}

TEST_F(TransferFamilies, ATimeOfFlightCameraWithoutVendorInterfaceSpeaksOverItsDepthInterface) {
    // The last argument leaves out the vendor interface. The requests then go through the
    // extension unit and only interface 7, the inertial unit's, is claimed, while the sensor list
    // keeps its five entries.
    kxemu::AttachedCamera& camera = emulator_->attach(kxemu::tofCamera({1, {2}}, "TOF0002", 0x0668, false));
    makeManager();
    const std::shared_ptr<IDevice> device = open(0x0668);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getSensorList().size(), 5u);
    EXPECT_EQ(device->getDeviceInfo()->name, "Tof");
    EXPECT_TRUE(carriedOnlyBy(*camera.engine(), Transport::ExtensionUnit));
    EXPECT_EQ(camera.usbDevice(0)->claimedInterfaces(), (std::set<uint8_t>{7}));
}

TEST_F(TransferFamilies, TheManagerSynchronisesTheClocksOfTimeOfFlightCamerasOnly) {
    kxemu::AttachedCamera& first = emulator_->attach(kxemu::tofCamera({1, {2}}, "TOF0001"));
    kxemu::AttachedCamera& second = emulator_->attach(kxemu::tofCamera({1, {3}}, "TOF0002", 0x0635));
    kxemu::AttachedCamera& bellwick = emulator_->attach(kxemu::bellwickCamera({1, {4}}, "BW0001"));
    makeManager();
    std::vector<std::shared_ptr<IDevice>> devices;
    for (const auto& info : manager_->getDeviceInfoList()) {
        devices.push_back(manager_->createDevice(info));
    }
    ASSERT_EQ(devices.size(), 3u);
    // Only the two time-of-flight logs are cleared. The third camera's log is left alone, so its
    // check below also covers opening: neither that nor the synchronisation may send it anything.
    first.engine()->clearLog();
    second.engine()->clearLog();

    manager_->enableMultiDeviceSync(0);

    EXPECT_TRUE(kxtest::deviceTimeWritten(*first.engine()));
    EXPECT_TRUE(kxtest::deviceTimeWritten(*second.engine()));
    EXPECT_TRUE(bellwick.engine()->exchanges().empty());
}

TEST_F(TransferFamilies, TheBellwickCameraTakesAnImageOverBulkAndCannotConfirmIt) {
    kxemu::AttachedCamera& camera = emulator_->attach(kxemu::bellwickCamera({1, {5}}, "BW0001", true));
    makeManager();
    const std::shared_ptr<IDevice> device = open(0x0630);
    ASSERT_NE(std::dynamic_pointer_cast<BellwickUvcDevice>(device), nullptr);
    EXPECT_THAT(sensorTypes(*device), ElementsAre(KX_SENSOR_DEPTH, KX_SENSOR_IR, KX_SENSOR_COLOR));
    EXPECT_EQ(camera.usbDevice(0)->claimedInterfaces(), (std::set<uint8_t>{0}));

    const std::string path = kxtest::writeFile("image.bin", std::string(3000, 'b')).string();
    kxtest::TransferRecorder recorder;
    // The call returns true although the last report is a negative state, so the outcome has to be
    // read from the reports and not from the return value.
    EXPECT_TRUE(device->deviceUpgrade(path, recorder.upgrade(), false));
    // The three -6 reports are as many as the upgradePolls of 3 in shortPacing, so a change of
    // that pacing has to be checked against this list.
    EXPECT_THAT(recorder.states(), ElementsAre(4, 4, 4, 4, -6, -6, -6, -8));
    ASSERT_EQ(camera.bulkReceiver()->files().size(), 1u);
    EXPECT_EQ(camera.bulkReceiver()->files()[0].bytes, std::vector<uint8_t>(3000, 'b'));
    // The image reached the bulk receiver whole, yet no request went through the protocol engine,
    // neither on opening nor during the upgrade.
    EXPECT_TRUE(camera.engine()->exchanges().empty());
}

TEST_F(TransferFamilies, BootLoaderCamerasTakeFlashRegisterAndUpgradeRequests) {
    kxemu::AttachedCamera& first = emulator_->attach(kxemu::bootCamera({1, {6}}, 0x0501));
    kxemu::AttachedCamera& second = emulator_->attach(kxemu::bootCamera({1, {7}}, 0x0401));
    makeManager();
    for (kxemu::AttachedCamera* camera : {&first, &second}) {
        const uint16_t pid = camera->description().devices[0].pid;
        SCOPED_TRACE(pid);
        const std::shared_ptr<IDevice> device = open(pid);
        ASSERT_NE(std::dynamic_pointer_cast<BootDevice>(device), nullptr);
        EXPECT_EQ(device->getDeviceInfo()->name, "BootDevice");
        EXPECT_TRUE(device->getSensorList().empty());
        // The name and the empty sensor list must be available without a single request to the
        // camera.
        EXPECT_TRUE(camera->engine()->exchanges().empty());

        uint32_t value = 0;
        // Writes 0x5A under the mask 0xFF and reads it back under the same mask, so the value must
        // return unchanged.
        EXPECT_TRUE(device->writeAHB(0x40, 0xFF, 0x5A));
        EXPECT_TRUE(device->readAHB(0x40, 0xFF, &value));
        EXPECT_EQ(value, 0x5Au);
        EXPECT_TRUE(device->writeI2C(1, 0x20, 0xFF, 0x33));
        // Looks at the register on the camera's side, so the write is checked without relying on a
        // read through the device.
        EXPECT_EQ(camera->engine()->i2cRegister(1, 0x20), 0x33u);
        const std::vector<uint8_t> image = kxemu::patternBytes(0x30000, 4);
        const std::string path = kxtest::writeFile("boot.bin", std::string(image.begin(), image.end())).string();
        // A new recorder for each camera, so that the first and last reports belong to this
        // upgrade alone.
        kxtest::TransferRecorder recorder;
        EXPECT_TRUE(device->deviceUpgrade(path, recorder.upgrade(), false));
        EXPECT_EQ(recorder.reports().front(), (TransferReport{4, "Upgrading...", 0}));
        // The message is compared character for character with the device's text, spelling
        // included, so the two have to change together. The reports between the first and the last
        // are left open.
        EXPECT_EQ(recorder.reports().back(),
                  (TransferReport{3, "Upgrade successful! Please reboot your device munualy!", 100}));
        // Reads 0x30000 bytes from 0x20000 on, the full length of the image, so a short or shifted
        // write would show.
        EXPECT_EQ(camera->engine()->flash(0x20000, 0x30000), image);
        EXPECT_TRUE(carriedOnlyBy(*camera->engine(), Transport::ControlTransfer));
    }
}

}  // namespace
}  // namespace libkxsensor
