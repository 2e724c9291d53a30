/*
 * Tests listing, opening and hot-plug handling of the device manager on a simulated platform. A
 * test sets the connected interfaces with setGroup or plug, then reads the list, opens cameras or
 * waits for change notifications. The fixture holds the shared state: script_ counts device
 * constructions and can fail or hold them, and recorder_ keeps what the change callback received.
 * Notifications arrive on other threads, so results are awaited with waitFor or eventually, and
 * gates stop a thread at a known point to fix the order of events.
 */
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ManagerFixture.hpp"
#include "common/Constants.hpp"
#include "common/Types.hpp"
#include "core/device/InterfaceMatching.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/NotificationRecorder.hpp"

namespace libkxsensor {
namespace {

using kxtest::camerasOf;
using kxtest::uids;
using Strings = std::vector<std::string>;

const std::string kAlreadyCreated = "Trying to create a device that you've already created!";
// The apostrophe in this text is the typographic U+2019, so a comparison with a plain ASCII
// apostrophe would fail.
const std::string kRemoved = "Trying to create a device that doesn\u2019t exist or removed!";

// The message of the invalid_value_exception the call raises; empty when it raises none.
template <typename Call>
std::string refusal(Call call) {
    // Only invalid_value_exception is turned into text. Another exception type leaves the helper
    // and fails the calling test.
    try {
        call();
    } catch (const invalid_value_exception& e) {
        return e.what();
    }
    return "";
}

// Returns the info lines that contain the given part; an empty part selects every info line.
// Warnings and errors are left out, so they need a search of their own.
Strings messages(const kxtest::LogCapture& log, const std::string& part) {
    Strings result;
    for (const kxtest::LogLine& line : log.find(part, google::GLOG_INFO))
        result.push_back(line.message);
    return result;
}

class DeviceManagerTest : public kxtest::ManagerFixture {};

TEST_F(DeviceManagerTest, ListsTheFamiliesInMatcherOrderWithTheirCounts) {
    pal::KxPalDeviceInfoGroup group = camerasOf({"t1", "t2"});
    // The boot loader is appended before the Bellwick camera but must be listed after it, which
    // shows that the order comes from the matchers and not from enumeration.
    kxtest::append(group, {{}, {kxtest::vendor("boot", {.pid = 0x0501, .uid = "b"})}, {}});
    kxtest::append(group, kxtest::tofInterfaces("W", "w", 0x0630));  // Bellwick
    platform_->setGroup(group);
    kxtest::LogCapture log;
    makeManager();

    EXPECT_EQ(uids(manager_->getDeviceInfoList()), (Strings{"t1", "t2", "w", "b"}));
    // The sizes follow from the group: three complete cameras with three UVC and one HID interface
    // each give 9 and 3, and their three vendor interfaces plus the boot loader give 4.
    EXPECT_EQ(messages(log, ""),
              (Strings{"queryUvcDevices: size = 9", "queryHidDevices: size = 3", "queryVendorDevices: size = 4",
                       "Devices matched:", "  - tofDevice = 2", "  - bellwickDevice = 1", "  - bootDevice = 1",
                       "DeviceManager init  done", "DeviceManager Constrctors done"}));
}

TEST_F(DeviceManagerTest, AnEmptyListIsEnumeratedAgainAndKeepsWhatItFound) {
    kxtest::LogCapture log;
    makeManager();
    EXPECT_TRUE(log.contains("No device matched!"));
    manager_->setDeviceChangedCallback(recorder_.callback());

    // setGroup changes what enumeration finds without announcing a change. The list is picked up
    // below because it was empty when asked for.
    platform_->setGroup(camerasOf({"t1"}));
    EXPECT_EQ(uids(manager_->getDeviceInfoList()), Strings{"t1"});
    ASSERT_TRUE(platform_->plug(camerasOf({"t1", "t2"})));
    ASSERT_TRUE(recorder_.waitFor(1));
    // Only t2 counts as added. Had the list found by getDeviceInfoList not been stored, t1 would
    // be reported as new too.
    EXPECT_EQ(uids(recorder_.notifications()[0].added), Strings{"t2"});
}

TEST_F(DeviceManagerTest, ACameraOpensOnceUntilItsDeviceIsGone) {
    platform_->setGroup(camerasOf({"t1"}));
    makeManager();
    const std::shared_ptr<DeviceInfo> info = listed("t1");
    std::shared_ptr<IDevice> device = manager_->createDevice(info);
    ASSERT_NE(device, nullptr);
    // The device carries the very record it was opened with, compared by pointer.
    EXPECT_EQ(device->getDeviceInfo(), info);

    kxtest::LogCapture log;
    EXPECT_EQ(refusal([&] { manager_->createDevice(info); }), kAlreadyCreated);
    // The refusal is logged as a warning with the same text that the exception carries.
    EXPECT_FALSE(log.find(kAlreadyCreated, google::GLOG_WARNING).empty());

    // This was the only owner of the device. If the manager kept an owning reference as well, the
    // camera would stay taken and the next call would be refused.
    device.reset();
    device = manager_->createDevice(info);
    EXPECT_NE(device, nullptr);
    // Two successful openings and two constructions: the refused attempt in between built nothing.
    EXPECT_EQ(script_->constructions(), 2u);
}

TEST_F(DeviceManagerTest, ARecordOfAnUnpluggedCameraDoesNotOpenAndAReEnumeratedOneDoes) {
    platform_->setGroup(camerasOf({"t1", "t2"}));
    makeManager();
    const std::shared_ptr<DeviceInfo> first = listed("t1");
    const std::shared_ptr<DeviceInfo> second = listed("t2");
    // The change replaces the list: t1 disappears, and t2 stays but is described by a new record.
    ASSERT_TRUE(platform_->plug(camerasOf({"t2"})));

    EXPECT_EQ(refusal([&] { manager_->createDevice(first); }), kRemoved);
    EXPECT_NE(listed("t2"), second);  // the list holds the new record of the same camera
    // The old record of t2 still opens the camera, since what counts is that its uid is listed,
    // not that the list holds this very object.
    EXPECT_NE(manager_->createDevice(second), nullptr);
    EXPECT_EQ(script_->constructions(), 1u);
    // The refused uid was not kept: once back, the camera opens.
    ASSERT_TRUE(platform_->plug(camerasOf({"t1", "t2"})));
    // The record taken before unplugging works again as well, because its uid is back in the list.
    EXPECT_NE(manager_->createDevice(first), nullptr);
}

TEST_F(DeviceManagerTest, AProductIdWithoutDeviceClassOpensToNothingAndBlocksNothing) {
    // The row names the product ids but leaves the part that builds a device empty. The camera can
    // therefore be listed but not opened.
    families_ = {{tofDevicePids, {}}};
    platform_->setGroup(camerasOf({"t1"}));
    makeManager();
    EXPECT_EQ(manager_->createDevice(listed("t1")), nullptr);
    // Null again, not the refusal for an already created device: an attempt that yields nothing
    // must not leave the uid marked as open.
    EXPECT_EQ(manager_->createDevice(listed("t1")), nullptr);

    pal::KxPalDeviceInfoGroup boot{{}, {kxtest::vendor("boot", {.pid = 0x0401, .uid = "b"})}, {}};
    platform_->setGroup(boot);
    // Asked for explicitly, because the list is not empty at this point and setGroup alone
    // announces nothing.
    manager_->queryDeviceInfos();
    EXPECT_EQ(manager_->createDevice(listed("b")), nullptr);  // in no row
}

TEST_F(DeviceManagerTest, ADeviceThatFailsToBuildLeavesTheCameraFree) {
    platform_->setGroup(camerasOf({"t1"}));
    makeManager();
    script_->failConstruction(true);
    // The constructor's own exception reaches the caller. The uid must be released on this path,
    // or the next attempt would be refused as already created.
    EXPECT_THROW(manager_->createDevice(listed("t1")), std::runtime_error);
    script_->failConstruction(false);
    EXPECT_NE(manager_->createDevice(listed("t1")), nullptr);
}

TEST_F(DeviceManagerTest, OfTwoThreadsOpeningOneCameraOneOpensItAndTheOtherIsRefused) {
    platform_->setGroup(camerasOf({"t1"}));
    makeManager();
    const std::shared_ptr<DeviceInfo> info = listed("t1");
    // Holds the first thread inside the device constructor, so the second attempt surely falls
    // into the middle of an opening.
    script_->constructionGate.close();
    auto first = std::async(std::launch::async, [&] { return manager_->createDevice(info); });
    ASSERT_TRUE(script_->constructionGate.waitUntilHeld(1));

    // No device exists yet, but the uid is already reserved. The refusal also comes at once: if
    // this call waited for the first one, the test would hang, as the gate opens only afterwards.
    EXPECT_EQ(refusal([&] { manager_->createDevice(info); }), kAlreadyCreated);
    // Must come before first.get(), which would otherwise wait for a thread that is still held at
    // the gate.
    script_->constructionGate.open();
    EXPECT_NE(first.get(), nullptr);
    EXPECT_EQ(script_->constructions(), 1u);
}

TEST_F(DeviceManagerTest, PluggingAndUnpluggingNotifyOnAThreadOfTheirOwn) {
    makeManager();
    manager_->setDeviceChangedCallback(recorder_.callback());
    kxtest::LogCapture log;

    ASSERT_TRUE(platform_->plug(camerasOf({"t1"})));
    ASSERT_TRUE(recorder_.waitFor(1));
    ASSERT_TRUE(platform_->plug(camerasOf({})));
    ASSERT_TRUE(recorder_.waitFor(2));

    const std::vector<kxtest::Notification> notifications = recorder_.notifications();
    ASSERT_EQ(notifications.size(), 2u);
    EXPECT_TRUE(notifications[0].removed.empty());
    EXPECT_EQ(uids(notifications[0].added), Strings{"t1"});
    // Compares the record pointers: the removal reports the same objects that were reported as
    // added, not new descriptions of the camera.
    EXPECT_EQ(notifications[1].removed, notifications[0].added);  // the records the list held
    EXPECT_TRUE(notifications[1].added.empty());
    // plug was called on the test's thread, so a different id shows that the callback does not run
    // inside the platform's call.
    EXPECT_NE(notifications[0].thread, std::this_thread::get_id());
    EXPECT_EQ(messages(log, "device list changed"), (Strings{"device list changed: removed=0, added=1, current=1",
                                                             "device list changed: removed=1, added=0, current=0"}));
}

TEST_F(DeviceManagerTest, OnlyChangesOfUidsWhileACallbackIsSetAreNotified) {
    makeManager();
    kxtest::LogCapture log;

    // Without a callback the list is still brought up to date, as the next check shows, but
    // nothing is logged as a change.
    ASSERT_TRUE(platform_->plug(camerasOf({"t1", "t2"})));  // no callback yet
    EXPECT_EQ(uids(manager_->getDeviceInfoList()), (Strings{"t1", "t2"}));
    manager_->setDeviceChangedCallback(recorder_.callback());
    ASSERT_TRUE(platform_->plug(camerasOf({"t2", "t1"})));  // the same cameras in another order
    // Compared with t1 and t2, this drops t1 and adds t3. Camera t2 is in both lists and appears
    // in neither part of the notification.
    ASSERT_TRUE(platform_->plug(camerasOf({"t2", "t3"})));
    ASSERT_TRUE(recorder_.waitFor(1));
    manager_->setDeviceChangedCallback(nullptr);
    ASSERT_TRUE(platform_->plug(camerasOf({})));
    // Needed before the count is read: with the threads joined, no late notification can arrive
    // after the check.
    manager_.reset();  // joins every notification thread

    const std::vector<kxtest::Notification> notifications = recorder_.notifications();
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(uids(notifications[0].removed), Strings{"t1"});
    EXPECT_EQ(uids(notifications[0].added), Strings{"t3"});
    // One line for four changes. The one before the callback was set, the reordering and the one
    // after it was cleared left no trace.
    EXPECT_EQ(log.find("device list changed").size(), 1u);
}

TEST_F(DeviceManagerTest, AChangeWaitsForTheCallbackOfTheChangeBefore) {
    makeManager();
    manager_->setDeviceChangedCallback(recorder_.callback());
    // Closed before the first change, so its callback stays held until the test opens the gate.
    recorder_.gate.close();
    ASSERT_TRUE(platform_->plug(camerasOf({"t1"})));
    ASSERT_TRUE(recorder_.gate.waitUntilHeld(1));

    // Runs on a thread of its own, because plug cannot finish while the earlier callback is held.
    // Called directly, it would block the test before it could open the gate.
    auto second = std::async(std::launch::async, [&] { return platform_->plug(camerasOf({"t1", "t2"})); });
    // While the first callback runs, the second change has not replaced the list.
    EXPECT_EQ(uids(manager_->getDeviceInfoList()), Strings{"t1"});
    // The recorder stores a notification before it stops at the gate, so the held first callback
    // is already counted.
    EXPECT_EQ(recorder_.notifications().size(), 1u);
    recorder_.gate.open();
    ASSERT_TRUE(second.get());
    ASSERT_TRUE(recorder_.waitFor(2));
    // The second change is compared with the list the first one left, so t2 alone is new.
    EXPECT_EQ(uids(recorder_.notifications()[1].added), Strings{"t2"});
}

TEST_F(DeviceManagerTest, AnExceptionOfTheCallbackIsLoggedAndLaterChangesAreStillNotified) {
    makeManager();
    manager_->setDeviceChangedCallback(
        [this, thrown = std::make_shared<bool>(false)](DeviceInfoList removed, DeviceInfoList added) {
            // Recorded before throwing, so the failing call counts towards waitFor(2) too.
            recorder_.callback()(removed, added);
            // exchange returns the old value: false on the first call, which throws, and true from
            // then on. The flag is shared through a pointer, so copies of the callback use the
            // same one.
            if (!std::exchange(*thrown, true)) {
                throw std::runtime_error("application fault");
            }
        });
    kxtest::LogCapture log;
    ASSERT_TRUE(platform_->plug(camerasOf({"t1"})));
    ASSERT_TRUE(platform_->plug(camerasOf({})));
    ASSERT_TRUE(recorder_.waitFor(2));
    // The error is logged after the callback has left its thread of control, possibly later than
    // the recorder sees the call, so the line is awaited.
    EXPECT_TRUE(kxtest::eventually([&] { return !log.find("application fault", google::GLOG_ERROR).empty(); }));
}

TEST_F(DeviceManagerTest, HotPlugWhileACameraIsBeingOpened) {
    platform_->setGroup(camerasOf({"t1"}));
    makeManager();
    manager_->setDeviceChangedCallback(recorder_.callback());
    script_->constructionGate.close();
    auto opening = std::async(std::launch::async, [&] { return manager_->createDevice(listed("t1")); });
    ASSERT_TRUE(script_->constructionGate.waitUntilHeld(1));

    // Started on another thread, since the change may have to wait for the opening that is still
    // held at the gate.
    auto unplugging = std::async(std::launch::async, [&] { return platform_->plug(camerasOf({"t2"})); });
    script_->constructionGate.open();
    std::shared_ptr<IDevice> device = opening.get();
    EXPECT_NE(device, nullptr);  // it was listed when it was opened
    ASSERT_TRUE(unplugging.get());
    ASSERT_TRUE(recorder_.waitFor(1));
    EXPECT_EQ(uids(recorder_.notifications()[0].removed), Strings{"t1"});
    device.reset();
    // The change took effect although it arrived during an opening: t2 is listed and opens.
    EXPECT_NE(manager_->createDevice(listed("t2")), nullptr);
}

TEST_F(DeviceManagerTest, TheLastReferenceDroppedInsideTheCallbackEndsTheManager) {
    makeManager();
    // Takes the reference away from the fixture, so that resetting lastHolder really drops the
    // last one the test holds.
    std::shared_ptr<DeviceManager> lastHolder = std::exchange(manager_, nullptr);
    const std::weak_ptr<DeviceManager> watched = lastHolder;
    auto token = std::make_shared<int>(0);  // gone once the callback's thread let go of the callback
    const std::weak_ptr<int> tokenWatched = token;
    kxtest::Gate inside;
    // lastHolder is captured by reference, since an owning copy inside the manager's own callback
    // would keep the manager alive. The token is captured by value, so it lives as long as the
    // callback does.
    lastHolder->setDeviceChangedCallback([&lastHolder, &inside, token](DeviceInfoList, DeviceInfoList) {
        inside.wait();
        // The manager may be destroyed right here, on the thread that is running its callback. A
        // destructor that tried to join this thread would wait for itself.
        lastHolder.reset();
    });
    token.reset();
    kxtest::LogCapture log;
    ASSERT_TRUE(platform_->plug(camerasOf({"t1"})));
    ASSERT_TRUE(inside.waitUntilHeld(1));
    // A second change waits for that callback while it ends the manager.
    auto second = std::async(std::launch::async, [&] { return platform_->plug(camerasOf({})); });
    // Two deliveries mean that the second change has reached the watcher before the callback is
    // let go, so it overlaps the end of the manager.
    ASSERT_TRUE(kxtest::eventually([&] { return platform_->watcher()->deliveries() == 2; }));
    inside.open();
    second.get();

    // Waiting for the token also protects the test's locals: the callback refers to lastHolder and
    // inside, so it must be gone before they are.
    EXPECT_TRUE(kxtest::eventually([&] { return watched.expired() && tokenWatched.expired(); }));
    // A weak pointer expires as soon as the last owner lets go, before the destructor has
    // finished. Its closing log line is therefore awaited separately.
    EXPECT_TRUE(kxtest::eventually([&] { return log.contains("DeviceManager Destructors  done"); }));
}

}  // namespace
}  // namespace libkxsensor
