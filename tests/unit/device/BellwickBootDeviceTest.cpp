// BellwickUvcDevice and BootDevice on emulated cameras: what a bulk-only channel and an empty
// property table refuse, and what still reaches the camera.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestDevice.hpp"
#include "common/Types.hpp"
#include "core/device/BellwickUvcDevice.hpp"
#include "core/device/BootDevice.hpp"
#include "core/device/TransferPacing.hpp"
#include "core/device/firmware/QuiloFirmware.hpp"
#include "core/sensor/ISensor.hpp"
#include "kxemu/CameraDescription.hpp"
#include "kxtest/EmulatedPlatform.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/Gate.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/TestDirectory.hpp"

namespace libkxsensor {
namespace {

using kxtest::errorOf;
using ::testing::ElementsAre;
using ::testing::Pair;

// One progress report as a device callback delivers it, without the percentage. The message is
// copied into a string, so it stays valid after the callback has returned.
struct Report {
    int32_t state;
    std::string message;
    bool operator==(const Report&) const = default;
};

// GoogleTest finds this by argument lookup, so it must stay in the same namespace as Report.
// Failed comparisons then print the state and message instead of raw bytes.
void PrintTo(const Report& r, std::ostream* out) { *out << "(" << r.state << ", \"" << r.message << "\")"; }

// Base for both device fixtures: it shortens the waiting of transfers and collects their reports.
class ShortPolls : public ::testing::Test {
protected:
    // The poll counts decide how many failed status queries a transfer reports before it gives up:
    // three for an upgrade and two for a file. The expected lists in the tests depend on these
    // numbers.
    void SetUp() override {
        setTransferPacing({.upgradePolls = 3,
                           .upgradePollInterval = std::chrono::milliseconds(1),
                           .filePolls = 2,
                           .filePollInterval = std::chrono::milliseconds(1),
                           .monitorPeriod = std::chrono::milliseconds(1)});
    }
    // The pacing lives outside the fixture, so it is put back to a default-made value; otherwise
    // the short polls would stay in force for later tests.
    void TearDown() override { setTransferPacing({}); }

    // A background upgrade calls this from outside the test's own flow while the test reads the
    // list, hence the lock.
    void record(int32_t state, const char* message) {
        std::lock_guard lock(mutex_);
        reports_.push_back({state, message});
    }
    // Returns a copy made under the lock, so a test can compare it at leisure while the device may
    // still be reporting.
    std::vector<Report> reports() {
        std::lock_guard lock(mutex_);
        return reports_;
    }

    std::mutex mutex_;
    std::vector<Report> reports_;
};

class Bellwick : public ShortPolls {
protected:
    // The device is built only when a test asks for it, which leaves room to change the platform
    // or start a log capture first.
    std::shared_ptr<BellwickUvcDevice> open() {
        return std::make_shared<BellwickUvcDevice>(nullptr, platform_, platform_->matchedCamera());
    }

    std::shared_ptr<kxtest::EmulatedPlatform> platform_ =
        std::make_shared<kxtest::EmulatedPlatform>(kxemu::bellwickCamera({1, {5}}));
};

TEST_F(Bellwick, StreamsOverUvcAndRefusesEveryRequestWithoutAsking) {
    // Capturing starts before the device is built, so that a failed version read is caught even if
    // it is logged during construction.
    kxtest::LogCapture log;
    const auto device = open();
    EXPECT_THAT(platform_->uvcOpens(), ElementsAre(Pair(0u, 3), Pair(0u, 5), Pair(0u, 1)));
    std::vector<uint32_t> types;
    for (const auto& sensor : device->getSensorList()) {
        types.push_back(sensor->getSensorType());
    }
    EXPECT_THAT(types, ElementsAre(KX_SENSOR_DEPTH, KX_SENSOR_IR, KX_SENSOR_COLOR));
    EXPECT_EQ(device->getSupportedPropertyCount(), 0u);
    EXPECT_EQ(device->getDepthProcessParam().maxSpeckleSize, 480);

    // Each kind of request is turned down with its own message: a property by its id, a register
    // write for want of a protocol, and the time and state calls as unsupported.
    uint32_t value = 0;
    EXPECT_EQ(errorOf([&] { device->getDeviceProperty(KX_DEVICE_PROPERTY_DEPTH_MIRROR_BOOL, &value); }),
              "property unsupported! id=14");
    EXPECT_EQ(errorOf([&] { device->writeAHB(1, 0xFF, 2); }), "protocol not set");
    EXPECT_EQ(errorOf([&] { device->syncDeviceTime(); }), "unsupported syncDeviceTime!");
    EXPECT_THROW(device->getDeviceState(), unsupported_operation_exception);
    // The matched name stays when the versions cannot be read.
    EXPECT_EQ(device->getDeviceInfo()->name, platform_->matchedCamera()->name);
    EXPECT_TRUE(log.contains("get device versions failed"));
    // The refusals are made on the host; not one exchange reached the camera.
    EXPECT_TRUE(platform_->engine()->exchanges().empty());

    const auto firmware = std::make_shared<QuiloFirmware>();
    EXPECT_EQ(errorOf([&] { device->checkFirmware(firmware); }), "firmware is not valid ");
}

// The image goes through, but the status queries that follow fail. The test stops the upgrade at
// its first failed query to show that a second transfer is refused meanwhile, then lets it run to
// its timeout.
TEST_F(Bellwick, AnUpgradeSendsTheImageAndThenTimesOutOnStatusItCannotRead) {
    const auto device = open();
    const std::string path = kxtest::writeFile("image.bin", std::string(2000, 'i')).string();
    kxtest::Gate polling;
    // Makes the callback stop only once, so the later failed queries pass straight through when
    // the gate is open.
    bool held = false;
    // The last argument lets the call return while the upgrade goes on. A call that waited for the
    // end would hang, since the gate is opened further down in this same test.
    ASSERT_TRUE(device->deviceUpgrade(
        path,
        [&](KXUpgradeState s, const char* m, uint8_t) {
            record(s, m);
            if (s == KX_UPGRADE_ERR_FAILED && !held) {
                held = true;
                polling.wait();
            }
        },
        true));
    // From here on the upgrade is known to be in progress and standing still, so the busy answer
    // below does not depend on timing.
    ASSERT_TRUE(polling.waitUntilHeld(1));
    std::vector<Report> refused;
    EXPECT_FALSE(device->sendFile(
        path, "/x",
        [&](KXFileTranState s, const char* m, uint8_t) {
            refused.push_back({s, m});
        },
        false));
    EXPECT_THAT(refused, ElementsAre(Report{-6, "file transfer busy!"}));
    polling.open();
    // Seven reports are three for the transfer, one for each of the three failed queries and one
    // for the timeout.
    ASSERT_TRUE(kxtest::eventually([&] { return reports().size() == 7; }));
    EXPECT_THAT(reports(),
                ElementsAre(Report{4, "firmware file transfering ..."}, Report{4, "firmware file transfering ..."},
                            Report{4, "firmware file transfering ..."}, Report{-6, "Query upgrade status failed!"},
                            Report{-6, "Query upgrade status failed!"}, Report{-6, "Query upgrade status failed!"},
                            Report{-8, "check status timeout!"}));
    // The camera got the whole image in one file, although the upgrade was reported as timed out.
    ASSERT_EQ(platform_->bulkReceiver()->files().size(), 1u);
    EXPECT_EQ(platform_->bulkReceiver()->files()[0].bytes.size(), 2000u);

    // The seven reports of the upgrade are dropped, so the next comparison sees the file transfer
    // alone.
    reports_.clear();
    // The call returns true even though its last report is an error, so the outcome has to be read
    // from the reports. Two failed queries match the two file polls, and the timeout carries -6
    // here, not the -8 of an upgrade.
    EXPECT_TRUE(device->sendFile(
        path, "/data/f", [&](KXFileTranState s, const char* m, uint8_t) { record(s, m); }, false));
    EXPECT_THAT(reports(), ElementsAre(Report{2, "file transfering ..."}, Report{2, "file transfering ..."},
                                       Report{2, "file transfering ..."}, Report{-6, "Query status failed!"},
                                       Report{-6, "Query status failed!"}, Report{-6, "check status timeout!"}));
}

TEST_F(Bellwick, AStateCallbackIsNeverCalledAndEachFailedReadIsLogged) {
    const auto device = open();
    kxtest::LogCapture log;
    bool called = false;
    device->setDeviceStateChangedCallback([&](DEVICE_STATE) { called = true; });
    // Two log lines show that the monitor goes on reading after its first failure.
    EXPECT_TRUE(kxtest::eventually([&] { return log.find("get device state failed!").size() >= 2; }));
    // The callback refers to a local variable that goes out of scope before the device does, so it
    // is removed first.
    device->clearDeviceStateChangedCallbacks();
    EXPECT_FALSE(called);
}

TEST_F(Bellwick, WithoutAVendorInterfaceItIsNotBuilt) {
    // The interface has to be hidden before open(), because building the device is what fails.
    platform_->hideVendorInterface(0);
    EXPECT_EQ(errorOf([&] { open(); }), "create vendor command failed.");
}

class Boot : public ShortPolls {
protected:
    std::shared_ptr<BootDevice> open() {
        return std::make_shared<BootDevice>(nullptr, platform_, platform_->matchedCamera());
    }

    std::shared_ptr<kxtest::EmulatedPlatform> platform_ =
        std::make_shared<kxtest::EmulatedPlatform>(kxemu::bootCamera({1, {6}}, 0x0401));
};

// Property and data requests are refused, while register and flash requests reach the emulated
// camera and can be read back.
TEST_F(Boot, TakesFlashAndRegisterRequestsButNoPropertyOrDataRequest) {
    const auto device = open();
    EXPECT_EQ(device->getDeviceInfo()->name, "BootDevice");
    EXPECT_TRUE(device->getSensorList().empty());
    EXPECT_TRUE(platform_->engine()->exchanges().empty());

    uint32_t value = 0;
    EXPECT_EQ(errorOf([&] { device->getDeviceProperty(5, &value); }), "property unsupported! id=5");
    // Reading the state is itself a property read, of id 1025, and so is refused like any other
    // property.
    EXPECT_EQ(errorOf([&] { device->getDeviceState(); }), "property unsupported! id=1025");
    // The callback fails the test if it is ever called: the refusal is given by the return value
    // alone.
    EXPECT_FALSE(device->sendFile(
        "/nothing", "/x", [](KXFileTranState, const char*, uint8_t) { FAIL(); }, false));
    EXPECT_THROW(device->getCameraIntrinsic(KX_SENSOR_DEPTH), unsupported_operation_exception);

    EXPECT_TRUE(device->writeAHB(0x40, 0xFF, 0x5A));
    EXPECT_TRUE(device->readAHB(0x40, 0xFF, &value));
    EXPECT_EQ(value, 0x5Au);
    EXPECT_TRUE(device->writeI2C(2, 0x10, 0xFFFF, 0x1234));
    EXPECT_TRUE(device->readI2C(2, 0x10, 0xFFFF, &value));
    EXPECT_EQ(value, 0x1234u);
    // Looks into the emulated camera itself, so a value merely remembered by the device would not
    // be enough.
    EXPECT_EQ(platform_->engine()->i2cRegister(2, 0x10), 0x1234u);

    const std::vector<uint8_t> bytes = kxemu::patternBytes(1000, 9);
    EXPECT_TRUE(device->writeFlash(
        0x20000, bytes.data(), static_cast<uint32_t>(bytes.size()), [](KXDataTranState, uint8_t) {}, false));
    EXPECT_EQ(platform_->engine()->flash(0x20000, 1000), bytes);
    // Data arrives in chunks that are appended as they come, so equality also shows that they
    // arrive in order and without gaps.
    std::vector<uint8_t> read;
    EXPECT_TRUE(device->readFlash(
        0x20000, 1000,
        [&](KXDataTranState, KXDataChunk* chunk) { read.insert(read.end(), chunk->data, chunk->data + chunk->size); },
        false));
    EXPECT_EQ(read, bytes);
}

// Runs one upgrade that succeeds and one that is refused, both waiting for the end, so the reports
// are complete when the call returns.
TEST_F(Boot, AnUpgradeReportsTheProtocolsStatesAsUpgradeStates) {
    const auto device = open();
    const std::vector<uint8_t> image = kxemu::patternBytes(0x30000, 3);
    const std::string path = kxtest::writeFile("image.bin", std::string(image.begin(), image.end())).string();
    const auto recorder = [&](KXUpgradeState s, const char* m, uint8_t) { record(s, m); };
    EXPECT_TRUE(device->deviceUpgrade(path, recorder, false));
    const std::vector<Report> reports = this->reports();
    // Guards the fixed positions read below. The number of reports in between is left open.
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front(), (Report{4, "Upgrading..."}));
    EXPECT_EQ(reports[1], (Report{4, "Firmware file transfering!"}));
    EXPECT_EQ(reports.back(), (Report{3, "Upgrade successful! Please reboot your device munualy!"}));

    // Without this the reports of the first upgrade would still be in the list compared below.
    reports_.clear();
    const std::string odd = kxtest::writeFile("odd.bin", std::string(0x12345, 'o')).string();
    EXPECT_FALSE(device->deviceUpgrade(odd, recorder, false));
    EXPECT_THAT(this->reports(), ElementsAre(Report{4, "Upgrading..."}, Report{-6, "uprgade busy!"}));
}

}  // namespace
}  // namespace libkxsensor
