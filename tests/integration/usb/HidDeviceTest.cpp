// The HID device over the real libusb: watchers, reports, restarts, failures and unplug.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>

#include "UsbTestSupport.hpp"
#include "kxemu/MotionReport.hpp"
#include "kxtest/LogCapture.hpp"
#include "platform/pal/hid/HidEnumeration.hpp"
#include "platform/pal/hid/KxHidDevice.hpp"

namespace {

using namespace libkxsensor::pal;
using kxtest::eventually;

// Keeps the first byte of every report it gets; may act on a report from inside the call.
class RecordingWatcher : public HidDeviceDataWatcher {
public:
    // Runs on the thread that delivers reports while the test reads from its own, hence the mutex
    // around both lists.
    void onData(const uint8_t* data, uint32_t length) override {
        {
            std::lock_guard lock(mutex_);
            // An empty report is kept as -1, a value no byte can have, and its data pointer is not
            // read.
            seen_.push_back(length == 0 ? -1 : data[0]);
            lengths_.push_back(length);
        }
        // Called after the lock is released, because seen() takes the same non-recursive mutex.
        // The count includes the current report, so the third report passes 3.
        if (action_) {
            action_(seen().size());
        }
    }
    std::vector<int> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::vector<uint32_t> lengths() const {
        std::lock_guard lock(mutex_);
        return lengths_;
    }
    // Set it before the watcher is registered, since onData reads it without the mutex.
    std::function<void(size_t)> action_;

private:
    mutable std::mutex mutex_;
    std::vector<int> seen_;
    std::vector<uint32_t> lengths_;
};

// Stays inside each report until released.
class HoldingWatcher : public RecordingWatcher {
public:
    HoldingWatcher() {
        // The order is a handshake: holding tells the test that a delivery is in progress, the
        // test then acts, and released lets the delivery return. Both flags are atomic because
        // they cross threads.
        action_ = [this](size_t) {
            holding = true;
            eventually([this] { return released.load(); });
        };
    }
    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};
};

// The end is left out: sequence(0, 3) is 0, 1, 2, matching the range that send() uses.
std::vector<int> sequence(int from, int to) {
    std::vector<int> values;
    for (int i = from; i < to; ++i) {
        values.push_back(i);
    }
    return values;
}

class HidDeviceTest : public kxtest::UsbBedTest {
protected:
    void SetUp() override {
        UsbBedTest::SetUp();
        // A skip in the base class only returns from the base's SetUp, so it has to be checked
        // before the bed is used.
        if (IsSkipped()) {
            return;
        }
        camera_ = &bed_->attach(kxemu::tofCamera(devicenames::UsbLocation{1, {2}}, "TOFHID"));
        const auto infos = queryHidDeviceInfo();
        ASSERT_EQ(infos.size(), 1u);
        info_ = infos[0];
        device_ = createHidDevice(info_);
        ASSERT_NE(device_, nullptr);
    }
    void TearDown() override {
        // The device lets go of the USB side before the bed beneath it is taken down.
        device_.reset();
        UsbBedTest::TearDown();
    }

    kxemu::EmulatedUsbDevice& emulated() { return camera_->device(); }
    // All 32 bytes of a report hold its number, so the first byte identifies it. The cast wraps at
    // 256, so numbers have to stay below that.
    void send(int from, int to) {
        for (int i = from; i < to; ++i) {
            emulated().sendHidReport(std::vector<uint8_t>(32, static_cast<uint8_t>(i)));
        }
    }
    // A running, idle capture keeps one interrupt request pending, so zero means it has ended. It
    // polls because a stop made inside a delivery finishes only later.
    bool captureStopped() {
        return eventually([&] { return emulated().pendingInterruptRequests() == 0; });
    }

    kxemu::EmulatedCamera* camera_ = nullptr;
    HidDeviceInfo info_;
    std::shared_ptr<HidDevice> device_;
};

TEST_F(HidDeviceTest, RecordCarriesTheInterfaceAndItsIdentity) {
    EXPECT_EQ(info_.mi, 7);
    EXPECT_EQ(info_.pid, 0x0668);
    EXPECT_EQ(info_.serial, "tofhid");
    EXPECT_EQ(info_.path, info_.id);
    // The identifier is built from the serial as the camera was given it, while the record's
    // serial field is expected in lower case.
    EXPECT_EQ(info_.uid, devicenames::compositeUid(0x3A7E, 0x0668, "TOFHID"));
    EXPECT_EQ(info_.usbSpec, 0x0300u);
    HidDeviceInfo unknown = info_;
    unknown.id = "9-9-99";
    // An id that matches no attached device gives a null pointer, not an exception.
    EXPECT_EQ(createHidDevice(unknown), nullptr);
}

TEST_F(HidDeviceTest, TwoWatchersEachGetEveryReportOnce) {
    RecordingWatcher first;
    RecordingWatcher second;
    device_->startCapture(&first);
    device_->startCapture(&second);
    EXPECT_EQ(emulated().traffic().clearHalts, 1u);  // only the first start resets and submits

    send(0, 50);
    // Only the second watcher is waited for; the first is then compared at once, which relies on
    // it being served before the second.
    ASSERT_TRUE(eventually([&] { return second.seen().size() == 50; }));
    EXPECT_EQ(first.seen(), sequence(0, 50));
    EXPECT_EQ(second.seen(), sequence(0, 50));
    EXPECT_EQ(first.lengths().front(), 32u);

    device_->stopCapture(&first);
    send(50, 60);
    ASSERT_TRUE(eventually([&] { return second.seen().size() == 60; }));
    EXPECT_EQ(first.seen().size(), 50u);
    // One watcher is left, so the transfer must stay submitted. It is polled because the request
    // is briefly absent between a delivery and its resubmission.
    EXPECT_TRUE(eventually([&] { return emulated().pendingInterruptRequests() == 1; }));

    device_->stopCapture(&second);
    // Called from outside a delivery, the last stop returns only when its transfer is gone, so no
    // polling is needed here.
    EXPECT_EQ(emulated().pendingInterruptRequests(), 0u);
    EXPECT_EQ(emulated().traffic().cancelled, 1u);
}

TEST_F(HidDeviceTest, RegistrationIsOncePerWatcherAndUnknownWatchersChangeNothing) {
    RecordingWatcher watcher;
    RecordingWatcher stranger;
    device_->stopCapture(&stranger);
    device_->startCapture(&watcher);
    // Had the repeat registered the watcher again, each report would be seen twice, as 0, 0, 1, 1,
    // 2, 2. One stop must then be enough to end the capture despite two starts.
    device_->startCapture(&watcher);
    device_->stopCapture(&stranger);
    send(0, 3);
    ASSERT_TRUE(eventually([&] { return watcher.seen().size() == 3; }));
    device_->stopCapture(&watcher);
    EXPECT_TRUE(captureStopped());
    EXPECT_EQ(watcher.seen(), sequence(0, 3));
}

TEST_F(HidDeviceTest, EmptyReportsReachNoWatcher) {
    RecordingWatcher watcher;
    device_->startCapture(&watcher);
    // The watcher would record this report as -1, so a list of just 7 shows that it was dropped
    // and that the transfer was submitted again after it.
    emulated().sendHidReport({});
    send(7, 8);
    ASSERT_TRUE(eventually([&] { return watcher.seen().size() == 1; }));
    EXPECT_EQ(watcher.seen(), std::vector<int>{7});
}

TEST_F(HidDeviceTest, WatcherMayStopItselfFromInsideItsReport) {
    RecordingWatcher quitter;
    RecordingWatcher stayer;
    // The watcher leaves while the device is in the middle of delivering to its watchers. The
    // other one must still get this report and the later ones, which its count of 10 confirms.
    quitter.action_ = [&](size_t count) {
        if (count == 3) {
            device_->stopCapture(&quitter);
        }
    };
    // The last watcher stopping itself ends the capture; a later start begins it again.
    stayer.action_ = [&](size_t count) {
        if (count == 11) {
            device_->stopCapture(&stayer);
        }
    };
    device_->startCapture(&quitter);
    device_->startCapture(&stayer);
    send(0, 10);
    ASSERT_TRUE(eventually([&] { return stayer.seen().size() == 10; }));
    EXPECT_EQ(quitter.seen(), sequence(0, 3));

    send(10, 11);
    ASSERT_TRUE(eventually([&] { return stayer.seen().size() == 11; }));
    // A stop from inside a report can't wait for the transfer on the very thread that finishes it,
    // so the end is polled.
    EXPECT_TRUE(captureStopped());
    send(11, 12);  // waits in the device: nobody asks for it
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(stayer.seen().size(), 11u);
    RecordingWatcher late;
    device_->startCapture(&late);
    // The new watcher's first report is the one that was left queued, so a capture that has ended
    // loses nothing sent afterwards.
    EXPECT_TRUE(eventually([&] { return late.seen() == std::vector<int>{11}; }));
}

TEST_F(HidDeviceTest, CaptureStartsAgainRightAfterAStop) {
    RecordingWatcher watcher;
    for (int round = 0; round < 5; ++round) {
        // No report arrives in between, so each stop has to cancel an idle transfer and see it
        // returned before the next start, which would otherwise be refused as busy.
        device_->startCapture(&watcher);
        device_->stopCapture(&watcher);
    }
    device_->startCapture(&watcher);
    send(1, 2);
    EXPECT_TRUE(eventually([&] { return watcher.seen().size() == 1; }));
}

TEST_F(HidDeviceTest, FailedFirstSubmissionRollsBackSoALaterStartWorks) {
    RecordingWatcher watcher;
    // The fault hits the submission itself, so the failure comes out of startCapture as an
    // exception.
    emulated().injectFault(kxemu::UsbTransfer::Interrupt, kxemu::UsbFault::RefuseSubmit);
    try {
        device_->startCapture(&watcher);
        ADD_FAILURE() << "the start did not fail";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "failed to submit interrupt request, error: KX_USB_STATUS_NO_DEVICE");
    }
    // The same watcher is used on purpose. Had the failed start left it registered, this call
    // would count as a repeated registration and submit nothing.
    device_->startCapture(&watcher);
    send(4, 6);
    EXPECT_TRUE(eventually([&] { return watcher.seen().size() == 2; }));
}

TEST_F(HidDeviceTest, UnplugDuringCaptureEndsTheReportsCleanly) {
    RecordingWatcher watcher;
    device_->startCapture(&watcher);
    emulated().startMotionReports({.rateHz = 1000});
    ASSERT_TRUE(eventually([&] { return watcher.seen().size() >= 20; }));
    kxtest::LogCapture log;
    bed_->detach(*camera_);
    // Counted after the unplug, so at most one report that was already being delivered may still
    // be added.
    const size_t seen = watcher.seen().size();
    EXPECT_TRUE(eventually([&] { return log.contains("hid reports end: the device is gone"); }));
    EXPECT_LE(watcher.seen().size(), seen + 1);
    // A device that is gone ends the capture at once, unlike the transfer faults in the tests
    // below, which are retried.
    EXPECT_FALSE(log.contains("submitting it again"));
    // Stopping and destroying must both still work when there is no device left to talk to.
    device_->stopCapture(&watcher);
    device_.reset();
}

TEST_F(HidDeviceTest, AFailedTransferInTheMiddleOfACaptureIsLoggedAndSubmittedAgain) {
    struct Case {
        kxemu::UsbFault fault;
        const char* status;
    };
    const std::vector<Case> cases = {
        {kxemu::UsbFault::Stall, "KX_USB_STATUS_PIPE"},
        {kxemu::UsbFault::IoError, "KX_USB_STATUS_IO"},
        {kxemu::UsbFault::Overflow, "KX_USB_STATUS_OVERFLOW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        RecordingWatcher watcher;
        device_->startCapture(&watcher);
        send(0, 3);
        ASSERT_TRUE(eventually([&] { return watcher.seen().size() == 3; }));
        // Taken after the start, because starting a capture clears the halt once itself.
        const uint64_t clearHalts = emulated().traffic().clearHalts;
        kxtest::LogCapture log;
        emulated().injectFault(kxemu::UsbTransfer::Interrupt, c.fault, 2);  // the next two submissions
        send(3, 6);
        ASSERT_TRUE(eventually([&] { return watcher.seen().size() == 6; }));
        // The failed transfers cost no reports: those sent meanwhile wait in the device and arrive
        // in order.
        EXPECT_EQ(watcher.seen(), sequence(0, 6));
        const std::string line = std::string("hid interrupt transfer failed, error: ") + c.status;
        EXPECT_EQ(log.find(line + "; submitting it again", google::GLOG_WARNING).size(), 2u);
        // Only a stall's halt is cleared.
        EXPECT_EQ(emulated().traffic().clearHalts, clearHalts + (c.fault == kxemu::UsbFault::Stall ? 2 : 0));
        device_->stopCapture(&watcher);
        // The device is shared by the cases, so each one has to begin from an ended capture.
        ASSERT_TRUE(captureStopped());
    }
}

TEST_F(HidDeviceTest, ALastingFaultIsRetriedWithAPauseThenEndsTheReportsWithAnError) {
    // The retry policy is set on the concrete class, not through the HidDevice interface.
    auto hid = std::dynamic_pointer_cast<KxHidDevice>(device_);
    ASSERT_NE(hid, nullptr);
    // Small numbers keep the test quick: a pause from the second failure on, and the end at the
    // fifth.
    hid->setRetryPolicy({.failuresBeforePause = 2, .failuresToGiveUp = 5, .pause = std::chrono::milliseconds(1)});
    RecordingWatcher watcher;
    device_->startCapture(&watcher);
    send(0, 1);
    ASSERT_TRUE(eventually([&] { return watcher.seen().size() == 1; }));
    // The request in flight must predate the fault. It then still delivers report 1, and only the
    // submissions after it stall.
    ASSERT_TRUE(eventually([&] { return emulated().pendingInterruptRequests() == 1; }));  // submitted again
    const uint64_t clearHalts = emulated().traffic().clearHalts;
    kxtest::LogCapture log;
    emulated().injectFault(kxemu::UsbTransfer::Interrupt, kxemu::UsbFault::Stall, 0);  // until cleared
    send(1, 2);

    ASSERT_TRUE(eventually([&] { return !log.find("hid reports stopped", google::GLOG_ERROR).empty(); }));
    // Of five failures the first four each clear the halt, log a warning and submit again; the
    // fifth logs the error instead. That makes 4 warnings, 4 cleared halts and 1 error.
    EXPECT_EQ(log.find("submitting it again", google::GLOG_WARNING).size(), 4u);
    EXPECT_EQ(emulated().traffic().clearHalts, clearHalts + 4);
    EXPECT_EQ(log.find("hid reports stopped, the interrupt transfer keeps failing, error: KX_USB_STATUS_PIPE",
                       google::GLOG_ERROR)
                  .size(),
              1u);
    // Nothing is submitted any more: a report waits in the device.
    emulated().clearFaults();
    send(2, 3);
    EXPECT_EQ(emulated().pendingInterruptRequests(), 0u);
    EXPECT_EQ(watcher.seen(), sequence(0, 2));

    // A stop has nothing in flight to cancel; a new capture starts afresh.
    device_->stopCapture(&watcher);
    EXPECT_FALSE(log.contains("usb_request_cancel returned error"));
    device_->startCapture(&watcher);
    // Report 2, sent while nothing was submitted, is delivered to the new capture and completes 0,
    // 1, 2.
    EXPECT_TRUE(eventually([&] { return watcher.seen() == sequence(0, 3); }));
}

TEST_F(HidDeviceTest, APauseBeforeTheNextRetryDoesNotHoldUpAStop) {
    auto hid = std::dynamic_pointer_cast<KxHidDevice>(device_);
    ASSERT_NE(hid, nullptr);
    // With a pause of an hour, a stop that waited for it would hang the test.
    hid->setRetryPolicy({.failuresBeforePause = 2, .failuresToGiveUp = 10, .pause = std::chrono::hours(1)});
    RecordingWatcher watcher;
    kxtest::LogCapture log;
    // Unlike a refused submission, this fault lets the transfer be accepted and then fail, so
    // startCapture returns normally.
    emulated().injectFault(kxemu::UsbTransfer::Interrupt, kxemu::UsbFault::IoError, 0);
    device_->startCapture(&watcher);
    // Two failures: one submitted again at once, then the pause.
    ASSERT_TRUE(eventually([&] { return log.find("submitting it again", google::GLOG_WARNING).size() == 2; }));
    EXPECT_EQ(emulated().pendingInterruptRequests(), 0u);
    device_->stopCapture(&watcher);  // nothing in flight to cancel
    EXPECT_FALSE(log.contains("usb_request_cancel returned error"));

    emulated().clearFaults();
    device_->startCapture(&watcher);
    send(0, 2);
    EXPECT_TRUE(eventually([&] { return watcher.seen() == sequence(0, 2); }));
    EXPECT_FALSE(log.contains("usb_request_queue returned error"));  // the pause's call never came
}

TEST_F(HidDeviceTest, AStopWhileItsCompletedTransferWaitsToBeReapedLogsNoCancelFailure) {
    // Another camera's watcher holds up the USB event thread, so this camera's completed
    // transfer is not reaped while its last watcher stops.
    auto& other = bed_->attach(kxemu::tofCamera(devicenames::UsbLocation{1, {3}}, "TOFHID2"));
    std::shared_ptr<HidDevice> otherDevice;
    for (const HidDeviceInfo& info : queryHidDeviceInfo()) {
        // Two cameras are attached by now, and the record is found by its serial in lower case.
        if (info.serial == "tofhid2") {
            otherDevice = createHidDevice(info);
        }
    }
    ASSERT_NE(otherDevice, nullptr);
    HoldingWatcher holder;
    otherDevice->startCapture(&holder);
    RecordingWatcher watcher;
    device_->startCapture(&watcher);

    other.device().sendHidReport(std::vector<uint8_t>(32, 1));
    ASSERT_TRUE(eventually([&] { return holder.holding.load(); }));
    kxtest::LogCapture log;
    // This completes the transfer in the device, but the held event thread can't collect it, so
    // the stop below finds nothing to cancel and must not log that as a failure.
    send(0, 1);
    device_->stopCapture(&watcher);  // waits a while for the event thread, in vain
    EXPECT_FALSE(log.contains("usb_request_cancel returned error"));
    // Released before its own stop, so that the stop does not meet a delivery that is still held.
    holder.released = true;
    otherDevice->stopCapture(&holder);

    // Once the transfer is back (a start before is refused as busy), the capture starts again;
    // the report that ended the stopped one reaches nobody.
    EXPECT_TRUE(eventually([&] {
        try {
            device_->startCapture(&watcher);
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    }));
    send(1, 2);
    // Report 0 completed the stopped capture's transfer and must not leak into the new one.
    EXPECT_TRUE(eventually([&] { return watcher.seen() == std::vector<int>{1}; }));
    EXPECT_TRUE(eventually([&] { return emulated().pendingInterruptRequests() == 1u; }));  // submitted again
}

TEST_F(HidDeviceTest, MotionReportsArriveInOrderAtTheirRate) {
    RecordingWatcher watcher;
    std::vector<uint32_t> ticks;
    std::mutex mutex;
    // A watcher of its own is needed because RecordingWatcher keeps only the first byte, while the
    // tick count has to be decoded from the whole report.
    struct TickWatcher : HidDeviceDataWatcher {
        std::function<void(const uint8_t*)> handle;
        void onData(const uint8_t* data, uint32_t) override { handle(data); }
    } tickWatcher;
    tickWatcher.handle = [&](const uint8_t* data) {
        std::lock_guard lock(mutex);
        ticks.push_back(kxemu::decodeMotionReport(data).ticks);
    };
    device_->startCapture(&tickWatcher);
    emulated().startMotionReports({.rateHz = 500, .tickFrequency = 1000});
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return ticks.size() >= 10;
    }));
    emulated().stopMotionReports();
    // Both the watcher and the list it fills are locals, so the capture has to end before they go
    // out of scope. The mutex is taken only afterwards, as the handler needs it too.
    device_->stopCapture(&tickWatcher);
    std::lock_guard lock(mutex);
    for (size_t i = 1; i < ticks.size(); ++i) {
        EXPECT_GT(ticks[i], ticks[i - 1]);
        // A multiple of 2 allows for missed reports: a difference of 4 means one was skipped,
        // while an odd one would mean a wrong tick count.
        EXPECT_EQ((ticks[i] - ticks[i - 1]) % 2, 0u);  // 2 ticks per report at 500 Hz on a 1 kHz clock
    }
}

class ReleasingWatcher : public HidDeviceDataWatcher {
public:
    // Holds a reference to the fixture's own pointer, not a copy, because a copy would keep the
    // device alive and the reset would not be the last one.
    explicit ReleasingWatcher(std::shared_ptr<HidDevice>& device) : device_(device) {}
    // The device has to stay alive until this call returns, although its owner has just let go.
    // Should a second report still come, resetting an empty pointer does nothing.
    void onData(const uint8_t*, uint32_t) override { device_.reset(); }

private:
    std::shared_ptr<HidDevice>& device_;
};

TEST_F(HidDeviceTest, WatcherMayLetTheDeviceGoFromInsideItsReport) {
    ReleasingWatcher watcher(device_);
    device_->startCapture(&watcher);
    kxtest::LogCapture log;
    send(0, 2);
    // The log line is the only sign that the device has ended, since the pointer to it is already
    // empty.
    EXPECT_TRUE(eventually([&] { return log.contains("kxHidDevice destory"); }));
    EXPECT_TRUE(captureStopped());
}

TEST_F(HidDeviceTest, LastReferenceLeftElsewhereDuringADeliveryEndsTheDeviceOnTheEventThread) {
    // The owner lets go while a report is being delivered: the delivery's own hold is the last.
    HoldingWatcher watcher;
    device_->startCapture(&watcher);
    kxtest::LogCapture log;
    send(0, 1);
    ASSERT_TRUE(eventually([&] { return watcher.holding.load(); }));
    // The delivery is still in progress here, so the device may end only after released lets the
    // watcher return.
    device_.reset();
    watcher.released = true;

    EXPECT_TRUE(eventually([&] { return log.contains("kxHidDevice destory"); }));
    EXPECT_TRUE(captureStopped());
    // Ending on the event thread, the device must not wait for a request that only this thread
    // could bring back; such a wait would run out and log this line.
    EXPECT_FALSE(log.contains("active request didn't return on time"));
    EXPECT_FALSE(log.contains("usb_request_cancel returned error"));
}

TEST_F(HidDeviceTest, OpenLogsTheInterfaceNumberInDecimal) {
    kxtest::LogCapture log;
    // Opened a second time while the fixture still holds the first device, with the log capture
    // already in place to catch the opening line.
    auto again = createHidDevice(info_);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(log.contains("kxHid Device open info_.mi=7"));
}

}  // namespace
