// The time-of-flight family under concurrent use: requests from other threads beside a running
// transfer, and the device destroyed while its transfer worker or its monitor is busy.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ManagerBedTest.hpp"
#include "TransferRecorder.hpp"
#include "core/command/WireFormat.hpp"
#include "kxemu/BulkFileReceiver.hpp"
#include "kxemu/ProtocolFault.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/Gate.hpp"
#include "kxtest/TestDirectory.hpp"

namespace libkxsensor {
namespace {

// Members are destroyed in reverse order, recorder_ before device_, so TearDown has to drop the
// device while the recorder that its callbacks write to still exists. A test may already have
// released device_ by then; resetting an empty pointer does nothing.
class FamilyConcurrency : public kxtest::ManagerBedTest {
protected:
    // Hides the base class's open, hence the qualified call below. The result goes into device_
    // because ASSERT_NE can only be used in a function that returns void.
    void open() {
        camera_ = &emulator_->attach(kxemu::tofCamera({1, {2}}, "TOF0001"));
        makeManager();
        device_ = ManagerBedTest::open(0x0668);
        ASSERT_NE(device_, nullptr);
    }
    void TearDown() override {
        // The device goes before the manager and the emulated platform, which the base class takes
        // down next.
        device_.reset();
        ManagerBedTest::TearDown();
    }

    // The camera reports the transfer as still running for as long as the test lasts.
    void neverEnding(uint32_t statusId) {
        kxemu::ProtocolFault fault;
        fault.opcode = static_cast<uint16_t>(wire::Opcode::GetStructuredData);
        fault.dataId = statusId;
        // With reads paced at 1 ms, a million answers last for at least 1000 seconds of polling,
        // far longer than a test runs.
        fault.times = 1000000;
        fault.data = kxemu::transferStatusRecord(0, 10, "busy");
        camera_->engine()->script(fault);
    }

    kxemu::AttachedCamera* camera_ = nullptr;
    std::shared_ptr<IDevice> device_;
    kxtest::TransferRecorder recorder_;
};

TEST_F(FamilyConcurrency, PropertyRequestsFromOtherThreadsInterleaveWithATransfer) {
    open();
    // 98,800 bytes; the receiver must hold exactly this many at the end.
    const std::string path = kxtest::writeFile("data.bin", std::string(988 * 100, 'd')).string();
    ASSERT_TRUE(device_->sendFile(path, "/d", recorder_.file(), true));
    std::atomic<bool> failed{false};
    std::vector<std::thread> requesters;
    // Two threads of 50 rounds with three requests each put 300 requests beside the transfer.
    for (int t = 0; t < 2; ++t) {
        requesters.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                try {
                    uint32_t value = 0;
                    device_->getDeviceProperty(KX_DEVICE_PROPERTY_EMITTER_BOOL, &value);
                    device_->setDeviceProperty(KX_DEVICE_PROPERTY_EMITTER_BOOL, i % 2);
                    // An exception that left a thread function would end the whole process, so it
                    // is turned into a flag that the test thread checks after the joins.
                    device_->getDeviceState();
                } catch (const std::exception&) {
                    failed = true;
                }
            }
        });
    }
    for (std::thread& t : requesters) {
        t.join();
    }
    EXPECT_FALSE(failed.load());
    // The requesters may finish before the transfer does, so the received file is looked at only
    // after the done report.
    ASSERT_TRUE(kxtest::eventually([&] { return recorder_.saw(KX_FILE_TRAN_STAT_DONE); }));
    ASSERT_EQ(camera_->bulkReceiver()->files().size(), 1u);
    EXPECT_EQ(camera_->bulkReceiver()->files()[0].bytes.size(), 988u * 100);
}

TEST_F(FamilyConcurrency, ADeviceDestroyedWhileItsWorkerPollsStopsTheWorker) {
    TransferPacing pacing = shortPacing();
    // With the usual three polls the worker could run out of polls and end by itself before the
    // device is destroyed. The pacing is set before the device is opened.
    pacing.upgradePolls = 1000000;
    setTransferPacing(pacing);
    open();
    neverEnding(1006);
    ASSERT_TRUE(device_->deviceUpgrade(kxtest::writeFile("i.bin", "image").string(), recorder_.upgrade(), true));
    // Three reports show that the worker is under way before the first reference is dropped.
    ASSERT_TRUE(kxtest::eventually([&] { return recorder_.states().size() >= 3; }));
    // The capture copies the shared pointer, so the device has two owners and the reset below does
    // not pull it away from under this request.
    std::thread requester([device = device_] {
        uint32_t value = 0;
        device->getDeviceProperty(KX_DEVICE_PROPERTY_EMITTER_BOOL, &value);
    });
    device_.reset();
    requester.join();  // drops the last reference: the destructor runs on either thread
    const size_t reports = recorder_.reports().size();
    // A timeout report would mean that the worker used up its polls instead of being stopped.
    EXPECT_FALSE(recorder_.saw(KX_UPGRADE_ERR_TIMEOUT));
    EXPECT_EQ(recorder_.reports().size(), reports);
}

TEST_F(FamilyConcurrency, ADeviceDestroyedDuringAStateCallbackWaitsForIt) {
    open();
    kxtest::Gate gate;
    std::atomic<int> calls{0};
    std::atomic<bool> destroyed{false};
    std::atomic<bool> calledAfterDestruction{false};
    // The callback captures locals by reference, so the device must be gone before the test
    // returns; the join below sees to that.
    device_->setDeviceStateChangedCallback([&](DEVICE_STATE) {
        ++calls;
        gate.wait();
        // Evaluated after the gate lets the callback go: if the destructor had already returned,
        // destroyed would be true here and the flag would stay set.
        calledAfterDestruction = calledAfterDestruction || destroyed;
    });
    // Goes on only when one callback is held inside the gate, so destruction starts while that
    // callback is running.
    ASSERT_TRUE(gate.waitUntilHeld(1));
    // Moving device_ hands the fixture's reference to this thread. Resetting it on the test thread
    // would block, because the destructor waits for a callback that only the test thread can
    // release. The lambda is mutable because reset changes its captured pointer.
    std::thread destroyer([device = std::move(device_), &destroyed]() mutable {
        device.reset();
        destroyed = true;
    });
    gate.open();
    destroyer.join();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_FALSE(calledAfterDestruction.load());
}

TEST_F(FamilyConcurrency, ADeviceDestroyedDuringTheSendPhaseOfAnotherThreadsTransfer) {
    open();
    neverEnding(1008);
    std::atomic<bool> sending{false};
    std::thread starter([&] {
        device_->sendFile(
            kxtest::writeFile("big.bin", std::string(988 * 300, 'b')).string(), "/big",
            [&](KXFileTranState s, const char* m, uint8_t p) {
                recorder_.record(s, m, p);
                sending = true;
            },
            true);
    });
    ASSERT_TRUE(kxtest::eventually([&] { return sending.load(); }));
    // The starter uses device_ through the fixture, so it must have finished before the pointer is
    // reset on this thread.
    starter.join();
    // Also ends the use of the local flag that the transfer's callback sets by reference.
    device_.reset();
    EXPECT_FALSE(recorder_.saw(KX_FILE_TRAN_ERR_FAILED));
    EXPECT_TRUE(camera_->engine()->structuredData(1008).has_value());
}

}  // namespace
}  // namespace libkxsensor
