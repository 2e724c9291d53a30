// The device watcher: start and stop, notifications, removal keys, faults and its own callback.
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/Types.hpp"
#include "kxtest/DeviceChangeRecorder.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/WatcherWindow.hpp"
#include "platform/win/WinEventDeviceWatcher.hpp"
#include "platform/winapi/devices/DeviceClasses.hpp"
#include "platform/winapi/host/DeviceHost.hpp"
#include "platform/winapi/user/Dbt.hpp"
#include "platform/winapi/user/DeviceBroadcast.hpp"
#include "platform/winapi/user/WinUser.hpp"

namespace libkxsensor::pal {
namespace {

using kxtest::DeviceChangeRecorder;

// Runs win_event_device_watcher against an emulated device host and a platform whose device lists
// the test scripts. An arrival or removal announced on the host reaches the watcher's window, the
// watcher queries the platform on its own thread, and the recorder keeps the groups before and
// after. The watcher takes its first snapshot when constructed, so a test sets the platform's
// lists before that. Because handling is asynchronous, tests wait for a callback, a log line or
// the window to appear or go before they check.
constexpr GUID kHardwareClass = winapi::guid("175695cd-30d9-4f87-8be3-5a8270f49a31");
// The order counts: it is compared with the order of registration, and RegistrationCase picks a
// class by its index here.
const std::vector<GUID> kWatchedClasses = {kHardwareClass, KSCATEGORY_CAPTURE, KSCATEGORY_SENSOR_CAMERA,
                                           GUID_DEVINTERFACE_HID, GUID_DEVINTERFACE_USB_DEVICE};

UvcDeviceInfo uvc(const std::string& path, uint16_t mi = 0) {
    UvcDeviceInfo info;
    info.vid = 0x3A7E;
    info.pid = 0x0668;
    info.mi = mi;
    info.uid = "3fa2";
    info.path = path;
    return info;
}

UsbDeviceInfo vendor(const std::string& id) {
    UsbDeviceInfo info;
    info.id = id;
    info.path = id;
    info.uid = "3fa2";
    return info;
}

HidDeviceInfo hid(const std::string& id) {
    HidDeviceInfo info;
    info.id = id;
    info.path = id;
    info.mi = 7;
    return info;
}

// Reduces a group to strings, so a comparison covers order and duplicates as well as content.
std::vector<std::string> uvcPaths(const KxPalDeviceInfoGroup& group) {
    std::vector<std::string> paths;
    for (const UvcDeviceInfo& info : group.uvcInfos)
        paths.push_back(info.path);
    return paths;
}

std::vector<std::string> vendorIds(const KxPalDeviceInfoGroup& group) {
    std::vector<std::string> ids;
    for (const UsbDeviceInfo& info : group.usbInfos)
        ids.push_back(info.id);
    return ids;
}

std::vector<std::string> hidIds(const KxPalDeviceInfoGroup& group) {
    std::vector<std::string> ids;
    for (const HidDeviceInfo& info : group.hidInfos)
        ids.push_back(info.id);
    return ids;
}

// A platform whose three lists the test sets; it records the order of its queries
// ('h' HID, 'v' vendor, 'u' UVC) and can be told to fail them.
class ScriptedPlatform : public KxPal {
public:
    // Called on the test's thread while the watcher's thread may be querying, hence the lock here
    // and in the other accessors.
    void setGroup(KxPalDeviceInfoGroup group) {
        std::lock_guard lock(mutex_);
        group_ = std::move(group);
    }
    void failQueries(bool fail) {
        std::lock_guard lock(mutex_);
        fail_ = fail;
    }
    std::string queries() const {
        std::lock_guard lock(mutex_);
        return queries_;
    }

    std::vector<UvcDeviceInfo> queryUvcDeviceInfo() override { return query('u', &KxPalDeviceInfoGroup::uvcInfos); }
    std::vector<UsbDeviceInfo> queryUsbDeviceInfo() override { return query('v', &KxPalDeviceInfoGroup::usbInfos); }
    std::vector<HidDeviceInfo> queryHidDeviceInfo() override { return query('h', &KxPalDeviceInfoGroup::hidInfos); }

    // The watcher is built directly from this platform and uses its queries, so the factories can
    // give null.
    std::shared_ptr<UvcDevice> createUvcDevice(UvcDeviceInfo) override { return nullptr; }
    std::shared_ptr<HidDevice> createHidDevice(HidDeviceInfo) override { return nullptr; }
    std::shared_ptr<VendorDevice> createUsbDevice(UsbDeviceInfo) override { return nullptr; }
    std::shared_ptr<TimeService> createTimeService() override { return nullptr; }
    std::shared_ptr<PalDeviceWatcher> createDeviceWatcher() override { return nullptr; }
    std::string queryUsbDescriptors(uint16_t, uint16_t, const std::string&, std::string&) override { return ""; }

private:
    // Common body of the three queries. The member pointer selects the list, which is copied while
    // the lock is held. The letter is recorded before the fault is thrown, so a failed query shows
    // up in queries() too.
    template <typename Record>
    std::vector<Record> query(char kind, std::vector<Record> KxPalDeviceInfoGroup::*list) {
        std::lock_guard lock(mutex_);
        queries_ += kind;
        if (fail_) {
            throw std::runtime_error("query fault");
        }
        return group_.*list;
    }

    // Mutable so that the const queries() can lock it.
    mutable std::mutex mutex_;
    KxPalDeviceInfoGroup group_;
    std::string queries_;
    bool fail_ = false;
};

const std::string kUsbDevicePath = "\\\\?\\usb#vid_3a7e&pid_0668#tof0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

class DeviceWatcherTest : public testing::Test {
protected:
    // host_ is a member and so already made when this body runs. The destructor body takes the
    // host out of use before the members go, after the watchers local to the test are gone.
    DeviceWatcherTest() { winapi::setCurrentDeviceHost(host_); }
    ~DeviceWatcherTest() override { winapi::setCurrentDeviceHost(nullptr); }

    void arrival(const GUID& interfaceClass = GUID_DEVINTERFACE_USB_DEVICE, const std::string& path = kUsbDevicePath) {
        host_->announceArrival({interfaceClass, path});
    }
    // The class defaults to capture even where the name ends in a HID or USB class, because the
    // removal tests turn on the name.
    void removal(const std::string& name, const GUID& interfaceClass = KSCATEGORY_CAPTURE) {
        host_->announceRemoval({interfaceClass, name});
    }

    // Started and listening.
    void startWatching(PalDeviceWatcher& watcher, DeviceChangeRecorder& recorder) {
        // start returns before the window is listening, so an arrival announced without the wait
        // below could be lost.
        watcher.start(recorder.callback());
        ASSERT_TRUE(kxtest::waitUntilWatching());
    }

    const std::shared_ptr<winapi::DeviceHost> host_ = std::make_shared<winapi::DeviceHost>();
    ScriptedPlatform platform_;
};

TEST_F(DeviceWatcherTest, StartingARunningWatcherIsRefusedAndTheRunGoesOn) {
    DeviceChangeRecorder first;
    DeviceChangeRecorder second;
    win_event_device_watcher watcher(&platform_);
    startWatching(watcher, first);

    kxtest::LogCapture log;
    try {
        watcher.start(second.callback());
        FAIL() << "a second start was taken";
    } catch (const wrong_api_call_sequence_exception& e) {
        EXPECT_STREQ(e.what(), "Cannot start a running device_watcher");
        EXPECT_EQ(e.get_exception_type(), KX_EXCEPTION_TYPE_WRONG_API_CALL_SEQUENCE);
    }
    EXPECT_EQ(log.find("Cannot start a running device_watcher", google::GLOG_WARNING).size(), 1u);

    // The refused start must not have replaced the callback: this arrival goes to the first
    // recorder and none to the second.
    arrival();
    ASSERT_TRUE(first.waitFor(1));
    EXPECT_EQ(second.count(), 0u);
}

TEST_F(DeviceWatcherTest, StoppingAWatcherThatIsNotRunningDoesNothing) {
    DeviceChangeRecorder recorder;
    win_event_device_watcher watcher(&platform_);
    // Stops before the first start, and again after a stop, must neither fail nor prevent the next
    // start.
    watcher.stop();
    watcher.stop();
    startWatching(watcher, recorder);
    watcher.stop();
    watcher.stop();
    EXPECT_TRUE(kxtest::waitUntilNoWatcherWindow());
    EXPECT_EQ(winapi::deviceNotificationRegistrations(), 0u);
    arrival();
    EXPECT_EQ(recorder.count(), 0u);  // nothing is registered: nothing can arrive
}

TEST_F(DeviceWatcherTest, TheFirstCallbackStartsFromTheSnapshotTakenAtConstruction) {
    DeviceChangeRecorder recorder;
    platform_.setGroup({{uvc("a")}, {vendor("v1")}, {hid("h1")}});
    win_event_device_watcher watcher(&platform_);
    // Construction alone queries each list once: HID, then vendor, then UVC.
    EXPECT_EQ(platform_.queries(), "hvu");
    // Changed between construction and start. The first callback must still report the old lists
    // as its before group, which shows that start takes no new snapshot.
    platform_.setGroup({{uvc("a"), uvc("b")}, {vendor("v1"), vendor("v2")}, {}});
    startWatching(watcher, recorder);

    arrival();
    arrival();  // an arrival that changes nothing still reports, with two equal groups
    ASSERT_TRUE(recorder.waitFor(2));
    const auto changes = recorder.changes();
    EXPECT_EQ(uvcPaths(changes[0].before), std::vector<std::string>{"a"});
    EXPECT_EQ(vendorIds(changes[0].before), std::vector<std::string>{"v1"});
    EXPECT_EQ(hidIds(changes[0].before), std::vector<std::string>{"h1"});
    EXPECT_EQ(uvcPaths(changes[0].after), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(vendorIds(changes[0].after), (std::vector<std::string>{"v1", "v2"}));
    EXPECT_TRUE(changes[0].after.hidInfos.empty());
    // The second arrival starts from the result of the first, so its before group already holds
    // "a" and "b".
    EXPECT_EQ(uvcPaths(changes[1].before), uvcPaths(changes[1].after));
    EXPECT_EQ(vendorIds(changes[1].before), vendorIds(changes[1].after));
    // Three rounds: one at construction and one for each arrival, none for start.
    EXPECT_EQ(platform_.queries(), "hvuhvuhvu");
}

TEST_F(DeviceWatcherTest, EveryNotificationOfAWatchedClassGivesOneCallback) {
    DeviceChangeRecorder recorder;
    win_event_device_watcher watcher(&platform_);
    startWatching(watcher, recorder);
    EXPECT_EQ(winapi::registeredInterfaceClasses(kxtest::watcherWindow()), kWatchedClasses);

    // Must cause neither a callback nor a query; an extra "hvu" would show in the comparison at
    // the end.
    arrival(KSCATEGORY_VIDEO_CAMERA);  // not watched
    for (const GUID& interfaceClass : kWatchedClasses) {
        arrival(interfaceClass);
    }
    removal("\\\\?\\usb#vid_3a7e&pid_0668#tof0001#");
    // Five arrivals, one per watched class, and one removal.
    ASSERT_TRUE(recorder.waitFor(6));
    EXPECT_EQ(recorder.count(), 6u);
    std::string expected = "hvu";  // the snapshot
    for (size_t i = 0; i < kWatchedClasses.size(); ++i)
        expected += "hvu";
    // A removal asks for the vendor and HID lists again but not for UVC, whose list is worked out
    // from the previous one. The whole record is six times "hvu" and then "vh".
    EXPECT_EQ(platform_.queries(), expected + "vh");
}

// The UVC list of the snapshot, and what a removal of each name leaves of it.
const std::string kCameraClass = "{e5323777-f976-4f5b-9b55-b94699c46e44}\\global";
// The stored paths end in a class other than the one in the removal names below, so a match is
// possible only if the class is cut off on both sides.
const std::string kDepth = "\\\\?\\usb#vid_3a7e&pid_0668&mi_01#6&3fa2&0&0001#" + kCameraClass;
const std::string kIr = "\\\\?\\usb#vid_3a7e&pid_0668&mi_03#6&3fa2&0&0003#" + kCameraClass;
// Only the announced name is lowered before the comparison, not the stored path, so a lower-case
// name does not match this entry.
const std::string kUpperCase = "\\\\?\\USB#VID_3A7E&PID_0668&MI_05#6&3FA2&0&0005#" + kCameraClass;
// Has no '{', so the whole path is compared.
const std::string kWithoutClass = "\\\\?\\usb#vid_3a7e&pid_0668&mi_09#6&3fa2&0&0009";

struct RemovalCase {
    const char* name;
    // Passed on as the announced name, in whatever case and with or without a class.
    std::string removedInterface;
    std::vector<std::string> remaining;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RemovalCase; a failure then shows the case's name.
void PrintTo(const RemovalCase& removal, std::ostream* out) { *out << removal.name; }

class RemovalKey : public DeviceWatcherTest, public testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalKey, DropsOnlyTheUvcEntriesWhosePathBeforeTheClassIsTheName) {
    DeviceChangeRecorder recorder;
    // kDepth is listed twice on purpose: a match must drop every copy, not just the first.
    platform_.setGroup({{uvc(kDepth, 1), uvc(kIr, 3), uvc(kUpperCase, 5), uvc(kWithoutClass, 9), uvc(kDepth, 1)},
                        {vendor("old vendor")},
                        {hid("old hid")}});
    win_event_device_watcher watcher(&platform_);
    // Changed since the snapshot: a new UVC entry, which a removal never brings in.
    platform_.setGroup({{uvc(kDepth, 1), uvc("\\\\?\\usb#vid_3a7e&pid_0668&mi_07#6&3fa2&0&0007#" + kCameraClass, 7)},
                        {vendor("new vendor")},
                        {hid("new hid")}});
    startWatching(watcher, recorder);

    removal(GetParam().removedInterface);
    ASSERT_TRUE(recorder.waitFor(1));
    const kxtest::DeviceChange change = recorder.changes()[0];
    // The before group is still the snapshot with its five entries, although the platform now
    // lists two.
    EXPECT_EQ(uvcPaths(change.before).size(), 5u);
    EXPECT_EQ(uvcPaths(change.after), GetParam().remaining);
    // Vendor and HID entries are replaced by what the platform lists now, whether or not the
    // removed name was one of them.
    EXPECT_EQ(vendorIds(change.after), std::vector<std::string>{"new vendor"});
    EXPECT_EQ(hidIds(change.after), std::vector<std::string>{"new hid"});
    EXPECT_EQ(platform_.queries(), "hvuvh");
}

// In the first case the name is lowered and cut before '{', leaving "...mi_01#6&3fa2&0&0001#".
// kDepth cut the same way is equal, so both copies go although the classes differ. The comparison
// is for equality, so a name ending in "mi_0" drops nothing even though four stored paths begin
// that way. The case names become part of the test names, where GoogleTest takes only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Names, RemovalKey,
    testing::Values(
        RemovalCase{"CaptureInterfaceInUpperCase",
                    "\\\\?\\USB#VID_3A7E&PID_0668&MI_01#6&3FA2&0&0001#{65E8773D-8F56-11D0-A3B9-00A0C9223196}\\GLOBAL",
                    {kIr, kUpperCase, kWithoutClass}},
        RemovalCase{"StoredPathInUpperCaseStays",
                    "\\\\?\\usb#vid_3a7e&pid_0668&mi_05#6&3fa2&0&0005#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global",
                    {kDepth, kIr, kUpperCase, kWithoutClass, kDepth}},
        RemovalCase{"NameWithoutClassIsTheWholeKey",
                    "\\\\?\\USB#VID_3A7E&PID_0668&MI_09#6&3FA2&0&0009",
                    {kDepth, kIr, kUpperCase, kDepth}},
        RemovalCase{"PrefixOfAPathIsNoMatch",
                    "\\\\?\\usb#vid_3a7e&pid_0668&mi_0",
                    {kDepth, kIr, kUpperCase, kWithoutClass, kDepth}},
        RemovalCase{"HidInterface",
                    "\\\\?\\hid#vid_3a7e&pid_0668&mi_07#7&1b2c3d4e&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}",
                    {kDepth, kIr, kUpperCase, kWithoutClass, kDepth}},
        RemovalCase{"VendorInterface",
                    "\\\\?\\usb#vid_3a7e&pid_0668&mi_00#6&3fa2&0&0000#{a5dcbf10-6530-11d2-901f-00c04fb951ed}",
                    {kDepth, kIr, kUpperCase, kWithoutClass, kDepth}},
        RemovalCase{"UsbDevice",
                    "\\\\?\\USB#VID_3A7E&PID_0668#TOF0001#{A5DCBF10-6530-11D2-901F-00C04FB951ED}",
                    {kDepth, kIr, kUpperCase, kWithoutClass, kDepth}}),
    [](const testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

// A removal record as it reaches the window: read within its own size, and only when it is a
// device-interface record.
TEST_F(DeviceWatcherTest, ARemovalRecordIsReadWithinItsOwnSize) {
    DeviceChangeRecorder recorder;
    // Cut before '{' these are "ab" and "abcd", so the entry that disappears tells how many
    // characters of the name were read.
    platform_.setGroup({{uvc("ab{x"), uvc("abcd{x")}, {}, {}});
    win_event_device_watcher watcher(&platform_);
    startWatching(watcher, recorder);

    // The header declares room for a single character of the name; the extra array holds the rest.
    struct Record {
        DEV_BROADCAST_DEVICEINTERFACE_W header;
        char16_t more[8];
    };
    // Static because the message carries just a pointer and PostMessageW returns before the
    // watcher's thread has read the record.
    static Record cut{};  // the name runs on past the size the record gives
    // The name starts at byte 28, after three 4-byte fields and a 16-byte GUID. Two UTF-16
    // characters follow, so the record ends at byte 32, after "ab" and without a terminator.
    cut.header.dbcc_size = 28 + 2 * 2;
    cut.header.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    const char16_t name[] = u"abcd";
    std::memcpy(reinterpret_cast<uint8_t*>(&cut) + 28, name, sizeof name);
    // Copied once the name is in place, so this record carries all of "abcd".
    static Record otherKind = cut;  // a record of another device type names no interface
    otherKind.header.dbcc_devicetype = 2;
    // The size covers the whole name, which leaves the device type as the one reason not to drop
    // "abcd{x".
    otherKind.header.dbcc_size = sizeof otherKind;

    // Posted first, so changes[0] belongs to it: the callback still comes, with the UVC list
    // unchanged.
    ASSERT_TRUE(PostMessageW(kxtest::watcherWindow(), WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE,
                             reinterpret_cast<LPARAM>(&otherKind)));
    ASSERT_TRUE(PostMessageW(kxtest::watcherWindow(), WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE,
                             reinterpret_cast<LPARAM>(&cut)));
    ASSERT_TRUE(recorder.waitFor(2));
    const auto changes = recorder.changes();
    EXPECT_EQ(uvcPaths(changes[0].after), (std::vector<std::string>{"ab{x", "abcd{x"}));
    // Reading past the given size would have found "abcd" and dropped the other entry.
    EXPECT_EQ(uvcPaths(changes[1].after), std::vector<std::string>{"abcd{x"});
}

struct RegistrationCase {
    // Index into kWatchedClasses of the class whose registration is refused.
    size_t failing;
    const char* message;
};

void PrintTo(const RegistrationCase& registration, std::ostream* out) {
    *out << "registration " << registration.failing;
}

class FailedRegistration : public DeviceWatcherTest, public testing::WithParamInterface<RegistrationCase> {};

TEST_P(FailedRegistration, EndsTheRunQuietlyUntilALaterStart) {
    const GUID refused = kWatchedClasses[GetParam().failing];
    host_->refuseNotifications(refused);
    DeviceChangeRecorder recorder;
    win_event_device_watcher watcher(&platform_);
    kxtest::LogCapture log;
    watcher.start(recorder.callback());
    // The registration fails on the watcher's thread after start has returned, so the test waits
    // for the text that both messages share.
    ASSERT_TRUE(kxtest::eventually([&] { return log.contains("events Failed!"); }));
    ASSERT_TRUE(kxtest::waitUntilNoWatcherWindow());
    const auto lines = log.find("events Failed!", google::GLOG_WARNING);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, GetParam().message);
    EXPECT_EQ(winapi::deviceNotificationRegistrations(), 0u);  // the earlier ones were released
    // With the earlier registrations gone, even the classes that were accepted bring no callback.
    for (const GUID& interfaceClass : kWatchedClasses)
        arrival(interfaceClass);
    EXPECT_EQ(recorder.count(), 0u);

    host_->refuseNotifications(refused, false);
    // Starts again with no stop in between: a failed registration leaves the watcher not running,
    // so this start is not refused.
    startWatching(watcher, recorder);
    // Uses the very class that was refused, which proves that it is registered this time.
    arrival(refused);
    EXPECT_TRUE(recorder.waitFor(1));
}

// The logging library takes the messages' own line ends off.
INSTANTIATE_TEST_SUITE_P(Classes, FailedRegistration,
                         testing::Values(RegistrationCase{0, "Register HW events Failed!"},
                                         RegistrationCase{1, "Register UVC events Failed!"},
                                         RegistrationCase{2, "Register UVC events Failed!"},
                                         RegistrationCase{3, "Register UVC events Failed!"},
                                         RegistrationCase{4, "Register HW events Failed!"}));

TEST_F(DeviceWatcherTest, AQuitDispatchedToTheWindowEndsTheRun) {
    DeviceChangeRecorder recorder;
    win_event_device_watcher watcher(&platform_);
    startWatching(watcher, recorder);
    // Ends the run from outside, without stop(). The watcher must then count as stopped, because
    // the start below follows directly.
    ASSERT_TRUE(PostMessageW(kxtest::watcherWindow(), WM_QUIT, 0, 0));
    ASSERT_TRUE(kxtest::waitUntilNoWatcherWindow());
    arrival();
    EXPECT_EQ(recorder.count(), 0u);

    startWatching(watcher, recorder);
    arrival();
    EXPECT_TRUE(recorder.waitFor(1));
}

TEST_F(DeviceWatcherTest, AWindowThatCannotBeMadeLeavesTheWatcherRunningButDeaf) {
    winapi::refuseWindowCreation(true);
    DeviceChangeRecorder recorder;
    win_event_device_watcher watcher(&platform_);
    kxtest::LogCapture log;
    watcher.start(recorder.callback());
    const std::string message =
        "CreateWindow failed Last Error: Not enough memory resources are available to process this command.";
    ASSERT_TRUE(kxtest::eventually([&] { return log.contains(message); }));
    EXPECT_EQ(log.find(message, google::GLOG_ERROR).size(), 1u);
    // Unlike after a failed registration, the watcher still counts as running here, so another
    // start is refused until stop() has been called.
    EXPECT_THROW(watcher.start(recorder.callback()), wrong_api_call_sequence_exception);
    watcher.stop();

    winapi::refuseWindowCreation(false);
    startWatching(watcher, recorder);
    arrival();
    EXPECT_TRUE(recorder.waitFor(1));
}

TEST_F(DeviceWatcherTest, FaultsWhileANotificationIsHandledStayOnTheWatcherThread) {
    platform_.setGroup({{uvc("a")}, {}, {}});
    DeviceChangeRecorder recorder;
    win_event_device_watcher watcher(&platform_);
    bool thrown = false;
    recorder.setAction([&] {
        // exchange returns the old value, so the first callback throws and the later ones do not.
        if (!std::exchange(thrown, true)) {
            throw std::runtime_error("callback fault");
        }
    });
    kxtest::LogCapture log;
    startWatching(watcher, recorder);

    platform_.setGroup({{uvc("a"), uvc("b")}, {}, {}});
    arrival();
    // Wait for the first callback before making queries fail; otherwise the fault could hit the
    // queries of the first arrival.
    ASSERT_TRUE(recorder.waitFor(1));
    platform_.failQueries(true);
    arrival();
    // In the same way, the fault must have been logged before queries work again, or the second
    // arrival might succeed.
    ASSERT_TRUE(kxtest::eventually([&] { return log.contains("query fault"); }));
    platform_.failQueries(false);
    arrival();
    ASSERT_TRUE(recorder.waitFor(2));
    watcher.stop();

    EXPECT_EQ(log.find("Device change not handled: callback fault", google::GLOG_ERROR).size(), 1u);
    EXPECT_EQ(log.find("Device change not handled: query fault", google::GLOG_ERROR).size(), 1u);
    const auto changes = recorder.changes();
    // Three arrivals give two callbacks: the one whose query failed reports nothing.
    ASSERT_EQ(changes.size(), 2u);
    // The new group was kept although the first callback threw, so the third arrival starts from
    // "a" and "b" and not from the snapshot.
    EXPECT_EQ(uvcPaths(changes[1].before), (std::vector<std::string>{"a", "b"}));
}

TEST_F(DeviceWatcherTest, StoppedFromItsCallbackTheRunEndsAfterIt) {
    DeviceChangeRecorder recorder;
    win_event_device_watcher watcher(&platform_);
    // Runs on the watcher's own thread, so this stop cannot wait for that thread to end.
    recorder.setAction([&] { watcher.stop(); });
    startWatching(watcher, recorder);
    arrival();
    arrival();
    arrival();
    ASSERT_TRUE(kxtest::waitUntilNoWatcherWindow());
    // The first of the three arrivals stops the run; the other two must not be reported even if
    // they were already queued.
    EXPECT_EQ(recorder.count(), 1u);

    // Cleared before the restart, or the next callback would stop the watcher again.
    recorder.setAction({});
    startWatching(watcher, recorder);
    arrival();
    // The recorder still counts the callback of the first run, so the new one is the second.
    EXPECT_TRUE(recorder.waitFor(2));
}

TEST_F(DeviceWatcherTest, RestartedFromItsCallbackItGoesOnWithTheNewCallback) {
    DeviceChangeRecorder first;
    DeviceChangeRecorder second;
    win_event_device_watcher watcher(&platform_);
    // The order matters, since a start without the stop before it would be refused. Both calls are
    // made while the old run is still inside its callback.
    first.setAction([&] {
        watcher.stop();
        watcher.start(second.callback());
    });
    startWatching(watcher, first);
    arrival();
    ASSERT_TRUE(first.waitFor(1));
    arrival();
    ASSERT_TRUE(second.waitFor(1));
    // The old run must not take the second arrival as well, though both runs belong to the same
    // watcher.
    EXPECT_EQ(first.count(), 1u);
}

TEST_F(DeviceWatcherTest, ReleasedInsideItsOwnCallbackItNeverJoinsItself) {
    DeviceChangeRecorder recorder;
    // Held by shared_ptr so that the callback can drop the last owner. The destructor then runs on
    // the watcher's own thread, where joining that thread would be a deadlock.
    auto watcher = std::make_shared<win_event_device_watcher>(&platform_);
    recorder.setAction([&] { watcher.reset(); });
    startWatching(*watcher, recorder);
    arrival();
    EXPECT_TRUE(recorder.waitFor(1));
    // The run still has to clean up after the watcher object is gone: the window closes and its
    // registrations are released.
    EXPECT_TRUE(kxtest::waitUntilNoWatcherWindow());
    EXPECT_EQ(winapi::deviceNotificationRegistrations(), 0u);
}

}  // namespace
}  // namespace libkxsensor::pal
