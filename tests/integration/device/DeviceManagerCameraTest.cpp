/*
 * Plugs emulated cameras in and out under a DeviceManager and checks both the list it returns and
 * the removed and added cameras it notifies. The tests build the manager with makeManager, which
 * waits for the watcher, then change what is attached and wait on a recorder until a given number
 * of notifications has come. The notifications are mostly compared as short "+uid" and "-uid"
 * texts. To show that nothing further was sent, a test attaches the fence camera last and expects
 * its addition right after the expected changes.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformBedTest.hpp"
#include "common/Constants.hpp"
#include "common/Types.hpp"
#include "core/DeviceManager.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/FakeDevice.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/NotificationRecorder.hpp"
#include "kxtest/WatcherWindow.hpp"

namespace libkxsensor {
namespace {

using kxtest::uids;
using Strings = std::vector<std::string>;

// A change as "+uid" for each added camera and "-uid" for each removed one, removed first.
std::string change(const kxtest::Notification& notification) {
    std::string text;
    for (const std::string& uid : uids(notification.removed))
        text += (text.empty() ? "-" : " -") + uid;
    // Both loops append to one text, so the first addition gets a leading space only after a
    // removal: removed a and added b give "-a +b".
    for (const std::string& uid : uids(notification.added))
        text += (text.empty() ? "+" : " +") + uid;
    return text;
}

// Keeps one entry per notification in order of arrival, so comparing the whole list also catches
// an extra, split or merged notification.
Strings changes(const kxtest::NotificationRecorder& recorder) {
    Strings result;
    for (const kxtest::Notification& notification : recorder.notifications())
        result.push_back(change(notification));
    return result;
}

// The device manager over the process's platform and the emulated cameras.
class ManagerOverCameras : public kxtest::PlatformBedTest {
protected:
    // The manager must go before the recorder its callback writes to. Members are destroyed in
    // reverse order of declaration, so recorder_ would otherwise go first while the watcher could
    // still notify.
    void TearDown() override {
        manager_.reset();
        kxtest::PlatformBedTest::TearDown();
    }

    void makeManager(std::vector<DeviceFamily> families = {}) {
        manager_ = families.empty() ? std::make_shared<DeviceManager>()
                                    : std::make_shared<DeviceManager>(pal::createPlatform(), std::move(families));
        // A failure here leaves only this helper, not the test that called it.
        ASSERT_TRUE(kxtest::waitUntilWatching());
    }

    // The uid the manager lists for the camera that came with the change.
    std::string uidOfAddition(size_t notification) {
        // The index must be of a notification already waited for, since at() throws otherwise. The
        // additions are copied, and a change without any gives an empty uid.
        const auto added = recorder_.notifications().at(notification).added;
        return added.empty() ? "" : added.front()->uid;
    }

    // A camera to attach once the changes before have been notified: its notification comes after
    // whatever the watcher still handles of them.
    const kxemu::CameraDescription fence_ = kxemu::bootCamera({3, {7}}, 0x0401);

    std::shared_ptr<DeviceManager> manager_;
    kxtest::NotificationRecorder recorder_;
};

TEST_F(ManagerOverCameras, ListsACameraOfEveryFamilyAtOnce) {
    for (const kxtest::Family& family : kxtest::everyFamily())
        emulator_->attach(family.camera);
    // Capturing starts before the manager is made, because the matching is logged while it
    // enumerates the cameras already attached.
    kxtest::LogCapture log;
    makeManager();

    struct Listed {
        int32_t pid;
        std::string name;
        std::string serial;
        size_t uvc, usb, hid;
        // Compares all six fields, so one wrong interface count is enough to make a camera differ.
        bool operator==(const Listed&) const = default;
    };
    std::vector<Listed> listed;
    for (const auto& info : manager_->getDeviceInfoList()) {
        EXPECT_EQ(info->vid, kKavrixVendorId);
        EXPECT_FALSE(info->uid.empty()) << info->name;
        listed.push_back({info->pid, info->name, info->serialNumber, info->uvcInfos.size(), info->usbInfos.size(),
                          info->hidInfos.size()});
    }
    const std::vector<Listed> expected = {
        // The platform reads serials from lower-cased device paths.
        {0x0636, "Quilo+", "ql0001", 3, 1, 0},
        {0x0668, "Tof Device", "tof0001", 3, 1, 1},
        {0x0630, "Bellwick Device", "bw0001", 3, 1, 1},
        {0x0660, "QuiloII", "qii0001", 3, 1, 0},
        {0x0501, "BootDevice", "", 0, 1, 0},
    };
    // A wrong count does not stop the test, so the loop runs to the shorter length: it stays in
    // range and still compares the cameras both lists have, position by position.
    EXPECT_EQ(listed.size(), expected.size());
    for (size_t i = 0; i < std::min(listed.size(), expected.size()); ++i) {
        EXPECT_TRUE(listed[i] == expected[i]) << "camera " << i << ": " << listed[i].name;
    }
    for (const char* line : {"Devices matched:", "  - quiloDevice = 1", "  - tofDevice = 1", "  - bellwickDevice = 1",
                             "  - quilo2Device = 1", "  - bootDevice = 1"}) {
        EXPECT_EQ(log.find(line, google::GLOG_INFO).size(), 1u) << line;
    }
}

class EveryFamilyPlugged : public ManagerOverCameras, public testing::WithParamInterface<kxtest::Family> {};

// The list goes from 0 cameras to 1, back to 0, and to 1 again with the fence. That is why the log
// line with added=1 and current=1 is expected twice and the removal once.
TEST_P(EveryFamilyPlugged, OneAdditionAndOneRemovalPerCamera) {
    makeManager();
    manager_->setDeviceChangedCallback(recorder_.callback());
    kxtest::LogCapture log;
    kxemu::AttachedCamera& camera = emulator_->attach(GetParam().camera);
    ASSERT_TRUE(recorder_.waitFor(1));
    const std::string uid = uidOfAddition(0);
    emulator_->detach(camera);
    ASSERT_TRUE(recorder_.waitFor(2));
    emulator_->attach(fence_);
    ASSERT_TRUE(recorder_.waitFor(3));

    EXPECT_EQ(changes(recorder_), (Strings{"+" + uid, "-" + uid, "+" + uidOfAddition(2)}));
    EXPECT_EQ(log.find("device list changed: removed=0, added=1, current=1").size(), 2u);
    EXPECT_EQ(log.find("device list changed: removed=1, added=0, current=0").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cameras, EveryFamilyPlugged, testing::ValuesIn(kxtest::everyFamily()),
                         [](const auto& info) { return info.param.name; });

// The functions are detached in the listed order and attached again in the same order. {1, 0}
// means interface 0 of the camera's second USB device.
struct InterfaceSteps {
    std::string name;
    kxemu::CameraDescription camera;
    std::vector<std::pair<size_t, uint8_t>> uvcFunctions;  // (USB device, interface number)
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const InterfaceSteps& steps, std::ostream* out) { *out << steps.name; }

class InterfacesOneByOne : public ManagerOverCameras, public testing::WithParamInterface<InterfaceSteps> {};

// The camera is attached before the manager exists, so it is already listed and its arrival is not
// notified. For the Tof case, three detached and three attached interfaces make six steps, which
// must add up to just one removal and one addition.
TEST_P(InterfacesOneByOne, OneRemovalAndOneAdditionWhileTheInterfacesGoAndComeOneByOne) {
    kxemu::AttachedCamera& camera = emulator_->attach(GetParam().camera);
    makeManager();
    ASSERT_EQ(manager_->getDeviceInfoList().size(), 1u);
    const std::string uid = manager_->getDeviceInfoList()[0]->uid;
    manager_->setDeviceChangedCallback(recorder_.callback());

    // The pairs hold the USB device first, while the emulator's calls take the interface number
    // first.
    for (const auto& [device, mi] : GetParam().uvcFunctions)
        emulator_->detachInterface(camera, mi, device);
    for (const auto& [device, mi] : GetParam().uvcFunctions)
        emulator_->attachInterface(camera, mi, device);
    ASSERT_TRUE(recorder_.waitFor(2));
    emulator_->attach(fence_);
    ASSERT_TRUE(recorder_.waitFor(3));
    EXPECT_EQ(changes(recorder_), (Strings{"-" + uid, "+" + uid, "+" + uidOfAddition(2)}));
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, InterfacesOneByOne,
    testing::Values(InterfaceSteps{"Tof", kxemu::tofCamera({2, {1}}, "TOF0001"), {{0, 1}, {0, 3}, {0, 5}}},
                    InterfaceSteps{"QuiloColourPart", kxemu::quiloCamera({1, {2}}, "QL0001"), {{1, 0}}},
                    InterfaceSteps{"Quilo2", kxemu::quilo2Camera({1, {3}}, "QII0001"), {{0, 2}, {0, 0}, {0, 4}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ManagerOverCameras, ChangesWhileNoCallbackIsSetReachTheListButNoCallback) {
    // A camera that stays keeps the list from being empty, which would make reading it enumerate
    // again: what the list shows is then what the watcher's changes made of it.
    emulator_->attach(kxemu::bootCamera({4, {1}}));  // not on the fence's hub: that would be its uid
    makeManager();
    manager_->setDeviceChangedCallback(recorder_.callback());
    kxemu::AttachedCamera& camera = emulator_->attach(kxemu::tofCamera({2, {1}}, "TOF0001"));
    ASSERT_TRUE(recorder_.waitFor(1));
    manager_->setDeviceChangedCallback(nullptr);
    emulator_->detach(camera);
    emulator_->attach(kxemu::quilo2Camera({1, {3}}, "QII0001"));
    // With no callback there is no notification to wait for, so the list is polled. Its size alone
    // proves nothing: it holds two cameras before the swap as well, so the name of the first one
    // has to change too.
    ASSERT_TRUE(kxtest::eventually([&] {
        const auto list = manager_->getDeviceInfoList();
        return list.size() == 2 && list[0]->name == "QuiloII";
    }));

    kxtest::NotificationRecorder later;
    manager_->setDeviceChangedCallback(later.callback());
    emulator_->attach(fence_);
    ASSERT_TRUE(later.waitFor(1));
    EXPECT_EQ(changes(recorder_).size(), 1u);
    const std::vector<kxtest::Notification> notifications = later.notifications();
    // The swap made without a callback is not delivered afterwards: the new recorder gets the
    // fence's addition alone.
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_TRUE(notifications[0].removed.empty());
    ASSERT_EQ(notifications[0].added.size(), 1u);
    EXPECT_EQ(notifications[0].added[0]->pid, 0x0401);
    // The boot camera that stayed, the QuiloII and the fence.
    EXPECT_EQ(manager_->getDeviceInfoList().size(), 3u);
    manager_.reset();  // joins the callback's thread before `later` goes
}

TEST_F(ManagerOverCameras, AnOpenedCameraThatIsUnpluggedCannotBeOpenedAgain) {
    const auto script = std::make_shared<kxtest::FakeDeviceScript>();
    kxemu::AttachedCamera& camera = emulator_->attach(kxemu::tofCamera({2, {1}}, "TOF0001"));
    makeManager({kxtest::fakeFamily(tofDevicePids, script)});
    manager_->setDeviceChangedCallback(recorder_.callback());
    const std::shared_ptr<DeviceInfo> info = manager_->getDeviceInfoList().at(0);
    std::shared_ptr<IDevice> device = manager_->createDevice(info);
    ASSERT_NE(device, nullptr);

    emulator_->detach(camera);
    ASSERT_TRUE(recorder_.waitFor(1));
    // The test lets go of its device first, so the refusal below cannot come from a device it
    // still holds open.
    device.reset();
    try {
        manager_->createDevice(info);
        ADD_FAILURE() << "an unplugged camera opened";
    } catch (const invalid_value_exception& e) {
        // The apostrophe in the text is U+2019, so a plain one would not match.
        EXPECT_STREQ(e.what(), "Trying to create a device that doesn\u2019t exist or removed!");
    }
    // Attached with the same description as before, so that the info kept from before the unplug
    // fits it again.
    emulator_->attach(kxemu::tofCamera({2, {1}}, "TOF0001"));
    ASSERT_TRUE(recorder_.waitFor(2));
    EXPECT_NE(manager_->createDevice(info), nullptr);  // the same camera by uid
}

}  // namespace
}  // namespace libkxsensor
