#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ManagerFixture.hpp"
#include "core/SyncDeadline.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/NotificationRecorder.hpp"
#include "kxtest/StdoutCapture.hpp"

namespace libkxsensor {
namespace {

using kxtest::camerasOf;
using kxtest::FakeDeviceScript;
using Strings = std::vector<std::string>;

constexpr uint64_t kOneHour = 3'600'000;

Strings cameraUids(size_t count) {
    Strings uids;
    for (size_t i = 0; i < count; ++i)
        uids.push_back("c" + std::to_string(i));
    return uids;
}

class TimeSyncFixture : public kxtest::ManagerFixture {
protected:
    // Opens one camera per list of round trips (cameras c0, c1, ...; no round trips: no support).
    void openCameras(const std::vector<std::vector<uint64_t>>& roundTrips) {
        const Strings uids = cameraUids(roundTrips.size());
        for (size_t i = 0; i < uids.size(); ++i)
            script_->setRoundTrips(uids[i], roundTrips[i]);
        platform_->setGroup(camerasOf(uids));
        makeManager();
        devices_ = open(uids);
    }

    std::vector<std::shared_ptr<IDevice>> devices_;
};

// As the log sink receives them: the logging library drops the line end the texts carry.
std::string succeeded(const std::string& uid, int rtt) {
    return "I dev-uid@0x" + uid + ", update device time succeeded! round-trip-time=" + std::to_string(rtt) + "ms";
}
std::string tooLarge(const std::string& uid, int rtt) {
    return "E dev-uid@0x" + uid +
           ", update device time succeeded, but rtt is too large! round-trip-time=" + std::to_string(rtt) + "ms";
}
std::string failed(const std::string& uid) { return "E dev-uid@0x" + uid + ", update device time failed!"; }

struct SyncCase {
    std::string name;
    std::vector<std::vector<uint64_t>> roundTrips;
    Strings syncs;  // the cameras' exchanges in order
    Strings lines;
    bool retried = false;
};

void PrintTo(const SyncCase& syncCase, std::ostream* out) { *out << syncCase.name; }

std::vector<SyncCase> syncCases() {
    const uint64_t fails = FakeDeviceScript::kThrows;
    return {
        {"NoOpenCamera", {}, {}, {}},
        {"UnsupportedCameraIsSkippedSilently", {{}}, {}, {}},
        {"AcceptedAt50", {{50}}, {"c0"}, {succeeded("c0", 50)}},
        {"RejectedAt51AndRetriedOnce", {{51}}, {"c0", "c0"}, {tooLarge("c0", 51), tooLarge("c0", 51)}, true},
        {"ARetryThatSucceeds", {{51, 7}}, {"c0", "c0"}, {tooLarge("c0", 51), succeeded("c0", 7)}, true},
        {"AFailedExchangeIsNotRetried", {{0}}, {"c0"}, {failed("c0")}},
        {"AnExceptionIsAFailedExchange", {{fails}}, {"c0"}, {failed("c0")}},
        {"TwoAcceptedCamerasGiveNoStatistics", {{10}, {40}}, {"c0", "c1"}, {succeeded("c0", 10), succeeded("c1", 40)}},
        {"ThreeCamerasNeverDeviateByTwoSigma",
         {{10}, {10}, {40}},
         {"c0", "c1", "c2"},
         {succeeded("c0", 10), succeeded("c1", 10), succeeded("c2", 40)}},
        {"OnlyTheListedCamerasAreRetried",
         {{51, 20}, {10}, {60, 30}},
         {"c0", "c1", "c2", "c0", "c2"},
         {tooLarge("c0", 51), succeeded("c1", 10), tooLarge("c2", 60), succeeded("c0", 20), succeeded("c2", 30)},
         true},
        {"SixCamerasRetryTheOneBeyondTwoSigma",
         {{10}, {10}, {10}, {10}, {10}, {40, 12}},
         {"c0", "c1", "c2", "c3", "c4", "c5", "c5"},
         {succeeded("c0", 10), succeeded("c1", 10), succeeded("c2", 10), succeeded("c3", 10), succeeded("c4", 10),
          succeeded("c5", 40), succeeded("c5", 12)},
         true},
        {"SixCamerasWithAFailureAndAnUnsupportedOne",
         {{10}, {0}, {}, {10}, {60, 10}, {10}},
         {"c0", "c1", "c3", "c4", "c5", "c4"},
         {succeeded("c0", 10), failed("c1"), succeeded("c3", 10), tooLarge("c4", 60), succeeded("c5", 10),
          succeeded("c4", 10)},
         true},
    };
}

class TimeSync : public TimeSyncFixture, public testing::WithParamInterface<SyncCase> {};

TEST_P(TimeSync, OnePassWithItsRetry) {
    const SyncCase& syncCase = GetParam();
    openCameras(syncCase.roundTrips);
    kxtest::LogCapture log;
    std::string printed;
    {
        kxtest::StdoutCapture output;
        manager_->enableMultiDeviceSync(0);
        printed = output.text();
    }

    EXPECT_EQ(script_->syncs(), syncCase.syncs);
    Strings lines;
    for (const kxtest::LogLine& line : log.find("dev-uid@0x"))
        lines.push_back((line.severity == google::GLOG_ERROR ? "E " : "I ") + line.message);
    EXPECT_EQ(lines, syncCase.lines);
    EXPECT_EQ(printed, syncCase.retried ? "Retry for abnormal devices...\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Cameras, TimeSync, testing::ValuesIn(syncCases()),
                         [](const auto& info) { return info.param.name; });

class TimeSyncThread : public TimeSyncFixture {};

TEST_F(TimeSyncThread, RepeatsEveryIntervalAndDropsClosedCameras) {
    openCameras({{5}, {5}});
    manager_->enableMultiDeviceSync(1);
    ASSERT_TRUE(kxtest::eventually([&] { return script_->syncCount("c1") >= 3; }));
    devices_.pop_back();
    const size_t closedAt = script_->syncCount("c0");
    ASSERT_TRUE(kxtest::eventually([&] { return script_->syncCount("c0") >= closedAt + 3; }));
    manager_->enableMultiDeviceSync(0);
    EXPECT_LE(script_->syncCount("c1"), script_->syncCount("c0") - closedAt + 3);
}

TEST_F(TimeSyncThread, EveryCallSyncsAtOnceAndIntervalZeroEndsTheWaitingThread) {
    openCameras({{5}});
    manager_->enableMultiDeviceSync(kOneHour);
    EXPECT_EQ(script_->syncCount("c0"), 1u);
    manager_->enableMultiDeviceSync(kOneHour);  // the first thread ends; another waits
    EXPECT_EQ(script_->syncCount("c0"), 2u);
    manager_->enableMultiDeviceSync(0);
    EXPECT_EQ(script_->syncCount("c0"), 3u);
}

TEST_F(TimeSyncThread, TheManagerEndsWhileAnIntervalIsSet) {
    openCameras({{5}});
    manager_->enableMultiDeviceSync(kOneHour);
    devices_.clear();
    kxtest::LogCapture log;
    manager_.reset();
    EXPECT_TRUE(log.contains("DeviceManager destory done"));
}

TEST_F(TimeSyncThread, ConcurrentCallsAreSerialised) {
    openCameras({{5}});
    std::vector<std::thread> callers;
    for (uint64_t interval : {kOneHour, uint64_t{1}, uint64_t{0}, kOneHour, uint64_t{2}, UINT64_MAX})
        callers.emplace_back([&, interval] { manager_->enableMultiDeviceSync(interval); });
    for (std::thread& caller : callers)
        caller.join();
    const size_t passes = script_->syncCount("c0");
    EXPECT_GE(passes, 6u);
    manager_->enableMultiDeviceSync(0);
    EXPECT_GT(script_->syncCount("c0"), passes);
}

TEST_F(TimeSyncThread, HotPlugDuringAPass) {
    openCameras({{5}});
    manager_->setDeviceChangedCallback(recorder_.callback());
    script_->syncGate.close();
    auto pass = std::async(std::launch::async, [&] { manager_->enableMultiDeviceSync(0); });
    ASSERT_TRUE(script_->syncGate.waitUntilHeld(1));

    ASSERT_TRUE(platform_->plug(camerasOf({"c0", "c1"})));
    EXPECT_TRUE(recorder_.waitFor(1));  // notified while the pass still runs
    EXPECT_EQ(kxtest::uids(manager_->getDeviceInfoList()), (Strings{"c0", "c1"}));
    script_->syncGate.open();
    pass.get();
}

TEST_F(TimeSyncThread, TheLastReferenceDroppedOnTheSyncThreadEndsTheManager) {
    openCameras({{5}});
    manager_->enableMultiDeviceSync(1);
    script_->syncGate.close();
    ASSERT_TRUE(script_->syncGate.waitUntilHeld(1));
    const std::weak_ptr<DeviceManager> watched = manager_;
    kxtest::LogCapture log;
    // Only the pass holds the device now, and only the device holds the manager.
    devices_.clear();
    manager_.reset();
    script_->syncGate.open();

    EXPECT_TRUE(kxtest::eventually([&] { return log.contains("DeviceManager Destructors  done"); }));
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(script_->liveDevices(), 0u);
}

TEST(SyncDeadline, SaturatesInsteadOfOverflowing) {
    const auto now = std::chrono::steady_clock::now();
    const auto last = std::chrono::steady_clock::time_point::max();
    EXPECT_EQ(syncDeadline(now, 250), now + std::chrono::milliseconds(250));
    EXPECT_EQ(syncDeadline(now, 0), now);
    EXPECT_EQ(syncDeadline(now, uint64_t{1} << 63), last);
    EXPECT_EQ(syncDeadline(now, UINT64_MAX), last);
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(last - now).count();
    EXPECT_EQ(syncDeadline(now, static_cast<uint64_t>(remaining)), last);
    EXPECT_LT(syncDeadline(now, static_cast<uint64_t>(remaining) - 1), last);
}

}  // namespace
}  // namespace libkxsensor
