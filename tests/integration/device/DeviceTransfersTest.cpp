// File transfers, upgrades and the device-state monitor of the time-of-flight family end to end:
// the bulk packets reach the emulated camera over the real libusb, which checks them, and the
// status records it keeps (or a script puts in their place) decide how each transfer ends.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ManagerBedTest.hpp"
#include "TransferRecorder.hpp"
#include "common/LittleEndian.hpp"
#include "core/command/WireFormat.hpp"
#include "kxemu/BulkFileReceiver.hpp"
#include "kxemu/CameraRecords.hpp"
#include "kxemu/ProtocolFault.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/Gate.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/TestDirectory.hpp"

namespace libkxsensor {
namespace {

using kxtest::TransferRecorder;
using kxtest::TransferReport;
using ::testing::ElementsAre;

constexpr auto kGetStructuredData = static_cast<uint16_t>(wire::Opcode::GetStructuredData);

std::string fileOf(size_t size, const std::string& name = "source.bin") {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // The value wraps at 256: index 20 gives 261, stored as 5. The pattern repeats every 256
        // bytes, which does not divide 988, so neighbouring data packets differ in content.
        bytes[i] = static_cast<char>(i * 13 + 1);
    }
    return kxtest::writeFile(name, bytes).string();
}

// The next `times` reads of the status record answer with this record instead.
kxemu::ProtocolFault statusReads(uint32_t id, int16_t code, unsigned times, uint8_t percent = 50) {
    kxemu::ProtocolFault fault;
    fault.opcode = kGetStructuredData;
    fault.dataId = id;
    fault.times = times;
    // The text carries the code, so a report reading "scripted -1" shows that the message came
    // from the camera's record.
    fault.data = kxemu::transferStatusRecord(code, percent, "scripted " + std::to_string(code));
    return fault;
}

class DeviceTransfers : public kxtest::ManagerBedTest {
protected:
    void SetUp() override {
        ManagerBedTest::SetUp();
        // A skip in the base class only ends the base class's SetUp, so it has to be checked here
        // before the emulator is used.
        if (IsSkipped()) {
            return;
        }
        camera_ = &emulator_->attach(kxemu::tofCamera({1, {2}}, "TOF0001"));
        makeManager();
        device_ = open(0x0668);
        ASSERT_NE(device_, nullptr);
    }
    void TearDown() override {
        // Released here and not left to the destructor: members of a derived fixture, such as the
        // mutex and codes of DeviceStateMonitor, are destroyed before device_, and a callback
        // still running would then use them after their end.
        device_.reset();
        ManagerBedTest::TearDown();
    }

    // Points at the object attach() returned by reference; the fixture does not own it.
    kxemu::AttachedCamera* camera_ = nullptr;
    std::shared_ptr<IDevice> device_;
    TransferRecorder recorder_;
};

TEST_F(DeviceTransfers, AFileOf2964BytesGoesAsThreeDataPacketsAndEndsOnTheCamerasDone) {
    const std::string path = fileOf(2964);
    // The counter also holds transfers made before this one, so the test compares the difference.
    const uint64_t bulkBefore = camera_->usbDevice(0)->traffic().bulkTransfers;
    EXPECT_TRUE(device_->sendFile(path, "/data/calib.bin", recorder_.file(), false));
    // 2964 bytes are three packets of 988. The percentage is cut, not rounded: 1976 of 2964 is
    // 66.7 and is reported as 66. State 2 comes once per data packet, and state 1 ends a file.
    EXPECT_THAT(
        recorder_.reports(),
        ElementsAre(TransferReport{2, "file transfering ...", 33}, TransferReport{2, "file transfering ...", 66},
                    TransferReport{2, "file transfering ...", 100}, TransferReport{1, "file received", 100}));
    // Information, three data packets and the end, each checked by the camera.
    EXPECT_EQ(camera_->usbDevice(0)->traffic().bulkTransfers - bulkBefore, 5u);
    EXPECT_EQ(camera_->bulkReceiver()->lastError(), "");
    const std::vector<kxemu::ReceivedFile> files = camera_->bulkReceiver()->files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].kind, 2);
    EXPECT_EQ(files[0].path, "/data/calib.bin");
    EXPECT_EQ(files[0].bytes.size(), 2964u);
}

// The callback blocks at the gate before it records, so the worker cannot get past its first
// report. That deviceUpgrade returns with nothing recorded shows it did not wait for the transfer.
TEST_F(DeviceTransfers, AnAsynchronousUpgradeReturnsAtOnceAndEndsOnTheCamerasThree) {
    kxtest::Gate gate;
    ASSERT_TRUE(device_->deviceUpgrade(
        fileOf(5000),
        [&](KXUpgradeState s, const char* m, uint8_t p) {
            gate.wait();
            recorder_.record(s, m, p);
        },
        true));
    EXPECT_TRUE(recorder_.reports().empty());  // the worker waits at the gate
    gate.open();
    ASSERT_TRUE(kxtest::eventually([&] { return recorder_.saw(3); }));
    EXPECT_EQ(recorder_.reports().back(), (TransferReport{3, "upgrade done", 100}));
    // 5000 bytes are five packets of 988 and one of 60, so state 4 comes six times before the
    // final 3.
    EXPECT_THAT(recorder_.states(), ElementsAre(4, 4, 4, 4, 4, 4, 3));
    EXPECT_EQ(camera_->bulkReceiver()->files().at(0).kind, 0);
}

// One transfer of a single data packet together with the scripted answers to its status reads.
// Upgrades poll record 1006 and files record 1008, so the ids in the script must fit the upgrade
// flag.
struct PollingCase {
    const char* name;
    bool upgrade;
    std::vector<kxemu::ProtocolFault> script;
    std::vector<int32_t> statusStates;  // the reports after the one of the single data packet
    std::string lastMessage;
};

class PollingOverTheWire : public DeviceTransfers, public ::testing::WithParamInterface<PollingCase> {};

// The transfer is synchronous, so the script must be in place before it starts and the reports are
// complete when it returns. The call returns true even when the transfer ends in a failure, which
// shows only in the reports.
TEST_P(PollingOverTheWire, TheCamerasStatusRecordsEndTheTransferByItsKindsRules) {
    const PollingCase& c = GetParam();
    for (const kxemu::ProtocolFault& fault : c.script) {
        camera_->engine()->script(fault);
    }
    const std::string path = fileOf(100);
    if (c.upgrade) {
        EXPECT_TRUE(device_->deviceUpgrade(path, recorder_.upgrade(), false));
    } else {
        EXPECT_TRUE(device_->sendFile(path, "/f", recorder_.file(), false));
    }
    // 100 bytes fit in one packet, so exactly one sending report, 4 for an upgrade or 2 for a
    // file, comes before the status reports.
    std::vector<int32_t> expected{c.upgrade ? 4 : 2};
    expected.insert(expected.end(), c.statusStates.begin(), c.statusStates.end());
    EXPECT_EQ(recorder_.states(), expected);
    EXPECT_EQ(recorder_.reports().back().message, c.lastMessage);
}

// The number of refusals is left at the default of ProtocolFault. The polling cases count on a
// single one: an upgrade reports -6 once and then reads the camera's own record.
kxemu::ProtocolFault refusedRead(uint32_t id) {
    kxemu::ProtocolFault fault;
    fault.opcode = kGetStructuredData;
    fault.dataId = id;
    fault.errorCode = 0x8002;
    fault.errorText = "unsupported data";
    return fault;
}

// An upgrade ends on 3 and either kind ends on -1, while a file reports 3 and polls on. Three
// reads without an end time out, with -8 for an upgrade and -6 for a file. A refused read counts
// as one of the three: one refusal and two zeros give -6, 0, 0 and then the -6 of the timeout.
INSTANTIATE_TEST_SUITE_P(
    Scripted, PollingOverTheWire,
    ::testing::Values(
        PollingCase{"IntermediateCodesThenTheCamerasDone", true, {statusReads(1006, 0, 2)}, {0, 0, 3}, "upgrade done"},
        PollingCase{"ThreeDoesNotEndAFile", false, {statusReads(1008, 3, 3)}, {3, 3, 3, -6}, "check status timeout!"},
        PollingCase{"MinusOneEndsAnUpgrade", true, {statusReads(1006, -1, 1)}, {-1}, "scripted -1"},
        PollingCase{"MinusOneEndsAFile", false, {statusReads(1008, -1, 1)}, {-1}, "scripted -1"},
        PollingCase{
            "AnUpgradeThatNeverEndsTimesOut", true, {statusReads(1006, 0, 3)}, {0, 0, 0, -8}, "check status timeout!"},
        PollingCase{"AFailedReadIsReportedAndPollingGoesOn", true, {refusedRead(1006)}, {-6, 3}, "upgrade done"},
        PollingCase{"AFailedFileReadHasItsOwnMessage",
                    false,
                    {refusedRead(1008), statusReads(1008, 0, 2)},
                    {-6, 0, 0, -6},
                    "check status timeout!"}),
    [](const ::testing::TestParamInfo<PollingCase>& info) { return std::string(info.param.name); });

// The limit is 130 characters with the slash: 131 fail and 130 pass. The call still returns true
// and reports the failure, and the unchanged bulk count shows that not even the information packet
// was sent. The second transfer also shows that the failed one does not leave the device busy.
TEST_F(DeviceTransfers, ADestinationPathLongerThanItsFieldFailsBeforeAnyDataIsSent) {
    const uint64_t bulkBefore = camera_->usbDevice(0)->traffic().bulkTransfers;
    EXPECT_TRUE(device_->sendFile(fileOf(2964), "/" + std::string(130, 'p'), recorder_.file(), false));
    EXPECT_THAT(recorder_.reports(), ElementsAre(TransferReport{-6, "file transfer failed!", 0}));
    EXPECT_EQ(camera_->usbDevice(0)->traffic().bulkTransfers, bulkBefore);
    EXPECT_TRUE(device_->sendFile(fileOf(10), "/" + std::string(129, 'p'), recorder_.file(), false));
    EXPECT_EQ(recorder_.states().back(), 1);
}

TEST_F(DeviceTransfers, ASecondTransferWhileOneRunsIsRefusedAsBusy) {
    kxtest::Gate gate;
    const std::string path = fileOf(2000);
    ASSERT_TRUE(device_->sendFile(
        path, "/a",
        [&](KXFileTranState s, const char* m, uint8_t p) {
            gate.wait();
            recorder_.record(s, m, p);
        },
        true));
    // Once the worker is held inside the callback the transfer is certainly running, so the next
    // two calls must meet a busy device.
    ASSERT_TRUE(gate.waitUntilHeld(1));
    TransferRecorder refusals;
    // A running file blocks an upgrade as well as another file, whether asynchronous or not. A
    // refusal returns false and also goes to the callback of the refused call, not to that of the
    // running one.
    EXPECT_FALSE(device_->deviceUpgrade(path, refusals.upgrade(), true));
    EXPECT_FALSE(device_->sendFile(path, "/b", refusals.file(), false));
    EXPECT_THAT(refusals.reports(),
                ElementsAre(TransferReport{-6, "uprgade busy!", 0}, TransferReport{-6, "file transfer busy!", 0}));
    gate.open();
    ASSERT_TRUE(kxtest::eventually([&] { return recorder_.saw(1); }));
    ASSERT_EQ(camera_->bulkReceiver()->files().size(), 1u);
    EXPECT_EQ(camera_->bulkReceiver()->files()[0].path, "/a");
}

TEST_F(DeviceTransfers, DestroyingTheDeviceDuringASendEndsTheTransferWithoutATimeOut) {
    // With 1000 scripted zeros the camera never seems done, so a worker that kept polling would
    // end in the timeout report -6 that the test rules out.
    camera_->engine()->script(statusReads(1008, 0, 1000));
    std::atomic<bool> sending{false};
    ASSERT_TRUE(device_->sendFile(
        fileOf(988 * 200), "/big",
        [&](KXFileTranState s, const char* m, uint8_t p) {
            recorder_.record(s, m, p);
            sending = true;
        },
        true));
    ASSERT_TRUE(kxtest::eventually([&] { return sending.load(); }));
    device_.reset();  // returns once the worker has ended
    const std::vector<TransferReport> reports = recorder_.reports();
    EXPECT_FALSE(recorder_.saw(-6));
    // The end packet came: the camera no longer counts the transfer as receiving.
    const auto status = camera_->engine()->structuredData(1008);
    ASSERT_TRUE(status.has_value());
    // The code is a signed 16-bit number with its low byte first: the bytes FF FF read as -1.
    EXPECT_NE(static_cast<int16_t>((*status)[0] | (*status)[1] << 8), 0);
    EXPECT_EQ(recorder_.reports().size(), reports.size());
}

// The callbacks run on the monitor's thread while the test reads the codes, so both sides take the
// mutex, and codes() hands out a copy.
class DeviceStateMonitor : public DeviceTransfers {
protected:
    void setState(uint32_t code) {
        camera_->engine()->setStructuredData(kxemu::kDeviceStateId, kxemu::deviceStateRecord(code));
    }

    std::vector<uint32_t> codes() {
        std::lock_guard lock(mutex_);
        return codes_;
    }

    std::mutex mutex_;
    std::vector<uint32_t> codes_;
};

TEST_F(DeviceStateMonitor, TheFirstReadIsReportedThenEachChangeOfCode) {
    device_->setDeviceStateChangedCallback([&](DEVICE_STATE state) {
        std::lock_guard lock(mutex_);
        codes_.push_back(state.state);
    });
    ASSERT_TRUE(kxtest::eventually([&] { return codes().size() == 1; }));
    // The monitor polls, so a code replaced between two reads would never be seen. Each new code
    // is therefore set only after the one before has been reported.
    setState(5);
    ASSERT_TRUE(kxtest::eventually([&] { return codes().size() == 2; }));
    setState(5);  // the same code again is no change
    setState(7);
    ASSERT_TRUE(kxtest::eventually([&] { return codes().size() == 3; }));
    EXPECT_THAT(codes(), ElementsAre(0u, 5u, 7u));
}

// The first read is refused and logged. The second succeeds, but its callback throws, which is
// logged too, and the state does not count as reported. The next read therefore calls again with
// the same code, giving two calls, one recorded code and at least two error lines.
TEST_F(DeviceStateMonitor, AFailedReadOrCallbackIsLoggedAndTheStateIsReportedAgain) {
    kxtest::LogCapture log;
    camera_->engine()->script(refusedRead(kxemu::kDeviceStateId));
    std::atomic<int> calls{0};
    device_->setDeviceStateChangedCallback([&](DEVICE_STATE state) {
        if (++calls == 1) {
            throw std::runtime_error("callback failed");
        }
        std::lock_guard lock(mutex_);
        codes_.push_back(state.state);
    });
    ASSERT_TRUE(kxtest::eventually([&] { return codes().size() == 1; }));
    EXPECT_EQ(calls.load(), 2);
    EXPECT_GE(log.find("get device state failed!", google::GLOG_ERROR).size(), 2u);
}

TEST_F(DeviceStateMonitor, WithoutACallbackTheMonitorReadsNothing) {
    // Counts the camera's logged requests for the device-state record. The opcode is tested first,
    // so the payload is read as a record id only for requests that carry one.
    const auto stateReads = [&] {
        const auto exchanges = camera_->engine()->exchanges();
        return std::count_if(exchanges.begin(), exchanges.end(), [](const kxemu::ExchangeRecord& e) {
            return e.opcode == kGetStructuredData && readU32(e.payload.data()) == kxemu::kDeviceStateId;
        });
    };
    const uint32_t id = device_->setDeviceStateChangedCallback([](DEVICE_STATE) {});
    // Without a read seen while the callback was set, the zero at the end would prove nothing.
    ASSERT_TRUE(kxtest::eventually([&] { return stateReads() > 0; }));
    device_->removeDeviceStateChangedCallback(id);
    // Requests of our own pace the test: each takes far longer than a monitor period.
    const auto requests = [&](int count) {
        for (int i = 0; i < count; ++i) {
            uint32_t value = 0;
            device_->getDeviceProperty(KX_DEVICE_PROPERTY_EMITTER_BOOL, &value);
        }
    };
    requests(5);  // a cycle that saw the callback ends
    // Drops the reads made for the callback, so that only those after its removal are counted.
    camera_->engine()->clearLog();
    requests(50);
    EXPECT_EQ(stateReads(), 0);
}

TEST_F(DeviceStateMonitor, NoCallbackRunsOnceTheDeviceIsDestroyed) {
    std::atomic<int> calls{0};
    device_->setDeviceStateChangedCallback([&](DEVICE_STATE) { ++calls; });
    ASSERT_TRUE(kxtest::eventually([&] { return calls.load() == 1; }));
    device_.reset();
    const int atDestruction = calls.load();
    // A changed code would be reported by a monitor that still ran.
    setState(9);
    // The monitor was joined: nothing can call any more.
    EXPECT_EQ(calls.load(), atDestruction);
}

TEST_F(DeviceStateMonitor, ACallbackMayReleaseTheLastReferenceToTheDevice) {
    // Moving leaves device_ empty, so the callback's reset drops the only reference this test has,
    // and TearDown has nothing left to release.
    std::shared_ptr<IDevice> last = std::move(device_);
    std::atomic<bool> released{false};
    last->setDeviceStateChangedCallback([&](DEVICE_STATE) {
        // The device ends inside its own callback, and a thread cannot join itself. The lambda
        // still writes to released afterwards, so the callable has to outlive the device.
        last.reset();  // the device ends here, on the monitor's thread
        released = true;
    });
    ASSERT_TRUE(kxtest::eventually([&] { return released.load(); }));
    // The device was destroyed whole: the camera can be opened again.
    EXPECT_NE(open(0x0668), nullptr);
}

}  // namespace
}  // namespace libkxsensor
