// Hot-plug through the device watcher: whole cameras and single UVC functions coming and going.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformBedTest.hpp"
#include "kxtest/DeviceChangeRecorder.hpp"
#include "kxtest/WatcherWindow.hpp"

namespace libkxsensor::pal {
namespace {

using kxtest::DeviceChange;
using kxtest::DeviceChangeRecorder;

// A group as the lists' identities, to compare groups and count their entries.
struct Listed {
    // UVC entries are identified by path, the other two lists by id and interface number, as in
    // "id 7".
    std::vector<std::string> uvc;
    std::vector<std::string> vendor;
    std::vector<std::string> hid;
    // Vectors compare element by element, so a changed order counts as a difference too.
    bool operator==(const Listed&) const = default;
};

Listed listed(const KxPalDeviceInfoGroup& group) {
    Listed result;
    for (const UvcDeviceInfo& info : group.uvcInfos)
        result.uvc.push_back(info.path);
    for (const UsbDeviceInfo& info : group.usbInfos)
        result.vendor.push_back(info.id + " " + std::to_string(info.mi));
    for (const HidDeviceInfo& info : group.hidInfos)
        result.hid.push_back(info.id + " " + std::to_string(info.mi));
    return result;
}

class HotPlug : public kxtest::PlatformBedTest {
protected:
    // ASSERT_TRUE leaves only this helper, so a test goes on after a failure here.
    void startWatching() {
        platform_ = createPlatform();
        watcher_ = platform_->createDeviceWatcher();
        watcher_->start(recorder_.callback());
        // Tests change cameras right after this call; a change made before the watcher listens
        // could go unreported.
        ASSERT_TRUE(kxtest::waitUntilWatching());
    }
    void TearDown() override {
        watcher_.reset();  // before the platform it uses
        kxtest::PlatformBedTest::TearDown();
    }

    DeviceChangeRecorder recorder_;
    std::shared_ptr<PalDeviceWatcher> watcher_;
};

class EveryFamily : public HotPlug, public testing::WithParamInterface<kxtest::Family> {};

// Checks the whole sequence of changes as a chain. With 6 watched interfaces there are 12 changes:
// indexes 0 to 5 are arrivals and 6 to 11 removals. For a family with one watched interface, index
// 0 is the arrival and index 1 the removal.
TEST_P(EveryFamily, AttachAndDetachReachTheWatcherOnceForEveryWatchedInterface) {
    const kxtest::Family& family = GetParam();
    startWatching();
    kxemu::AttachedCamera& camera = emulator_->attach(family.camera);
    const size_t arrivals = family.watchedInterfaces;
    // Waiting for every arrival before detaching keeps the two halves apart, which the index
    // ranges below rely on.
    ASSERT_TRUE(recorder_.waitFor(arrivals));
    emulator_->detach(camera);
    ASSERT_TRUE(recorder_.waitFor(2 * arrivals));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // time for a callback too many
    // Stopped before the changes are read, so the copy is the final record.
    watcher_->stop();

    const std::vector<DeviceChange> changes = recorder_.changes();
    // Fatal on purpose: the indexes used below exist only if the count is right.
    ASSERT_EQ(changes.size(), 2 * arrivals);
    EXPECT_EQ(listed(changes[0].before), Listed{});
    for (size_t i = 1; i < changes.size(); ++i) {
        // Each change has to start from the state the last one ended in, so no step is lost or
        // reported out of order.
        EXPECT_EQ(listed(changes[i].before), listed(changes[i - 1].after)) << "change " << i;
    }
    // Every arrival comes once every query sees the whole camera.
    for (size_t i = 0; i < arrivals; ++i) {
        const Listed after = listed(changes[i].after);
        EXPECT_EQ(after.uvc.size(), family.uvcInterfaces) << "arrival " << i;
        EXPECT_EQ(after.vendor.size(), family.vendorInterfaces) << "arrival " << i;
        EXPECT_EQ(after.hid.size(), family.hidInterfaces) << "arrival " << i;
    }
    // Removals come once libusb has let the camera go; each capture interface takes its UVC entry.
    EXPECT_TRUE(changes[arrivals].after.usbInfos.empty());
    EXPECT_TRUE(changes[arrivals].after.hidInfos.empty());
    EXPECT_EQ(listed(changes.back().after), Listed{});
    for (size_t i = arrivals; i < changes.size(); ++i) {
        // Equal sizes are allowed because some watched interfaces, such as the USB device itself,
        // have no UVC entry to take away.
        EXPECT_LE(changes[i].after.uvcInfos.size(), changes[i].before.uvcInfos.size()) << "removal " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cameras, EveryFamily, testing::ValuesIn(kxtest::everyFamily()),
                         [](const auto& info) { return info.param.name; });

TEST_F(HotPlug, OneUvcFunctionGoesAndComesBackWhileTheCameraStays) {
    // Attached before the watcher starts, so the camera is part of the starting state and the
    // first change recorded is the removal.
    kxemu::AttachedCamera& camera = emulator_->attach(kxemu::tofCamera({1, {2}}, "TOF0001"));
    startWatching();
    emulator_->detachInterface(camera, 3);
    // The removal has to be recorded before the function returns, so that index 0 is the removal
    // and index 1 the arrival.
    ASSERT_TRUE(recorder_.waitFor(1));
    EXPECT_EQ(camera.uvcFunction(3), nullptr);
    emulator_->attachInterface(camera, 3);
    ASSERT_TRUE(recorder_.waitFor(2));
    EXPECT_NE(camera.uvcFunction(3), nullptr);

    const std::vector<DeviceChange> changes = recorder_.changes();
    // Sorted interface numbers make the comparison independent of the order in which the platform
    // lists them.
    const auto mis = [](const KxPalDeviceInfoGroup& group) {
        std::vector<uint16_t> numbers;
        for (const UvcDeviceInfo& info : group.uvcInfos)
            numbers.push_back(info.mi);
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    EXPECT_EQ(mis(changes[0].before), (std::vector<uint16_t>{1, 3, 5}));
    // Only interface 3 is missing; its neighbours 1 and 5 stay listed.
    EXPECT_EQ(mis(changes[0].after), (std::vector<uint16_t>{1, 5}));
    EXPECT_EQ(changes[0].after.usbInfos.size(), 1u);  // the USB device keeps its interfaces
    EXPECT_EQ(changes[0].after.hidInfos.size(), 1u);
    EXPECT_EQ(mis(changes[1].after), (std::vector<uint16_t>{1, 3, 5}));
}

}  // namespace
}  // namespace libkxsensor::pal
