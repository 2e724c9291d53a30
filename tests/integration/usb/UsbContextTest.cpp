// The libusb context: its event thread and users, device list, and release on the event thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "UsbTestSupport.hpp"
#include "platform/libusb/ContextLibusb.hpp"
#include "platform/libusb/EnumeratorLibusb.hpp"
#include "platform/libusb/UsbDevice.hpp"
#include "platform/libusb/UsbMessenger.hpp"
#include "platform/pal/hid/HidEnumeration.hpp"

namespace {

using namespace libkxsensor::pal;
using kxtest::eventually;

// Checks how long a libusb context and its event thread live, driving them by enumeration, device
// opens and explicit release on an emulated USB bed. The thread counts its users: one for the
// context itself and one for each open messenger. A device object holds the context too, so
// releasing the shared one ends it only when no such holder is left. The tests that follow a
// release keep a weak pointer to the context and take its expiry as the sign that the last owner
// has gone.
class UsbContextTest : public kxtest::UsbBedTest {};

TEST_F(UsbContextTest, FirstEnumerationStartsTheEventThreadWithTheContextAsOnlyUser) {
    EXPECT_EQ(currentContext(), nullptr);
    queryUsbInterfaceInfos();
    const auto context = currentContext();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->eventThreadRunning());
    EXPECT_EQ(context->eventHandlerUsers(), 1);
    EXPECT_EQ(UsbContext::liveNativeContexts(), 1);
}

TEST_F(UsbContextTest, EveryOpenInterfaceIsOneMoreUserOfTheEventThread) {
    auto& camera = bed_->attach(kxemu::tofCamera(devicenames::UsbLocation{1, {1}}));
    const auto device = createUsbDevice(recordOf(camera.device(), 0xFF), 0);
    ASSERT_NE(device, nullptr);
    const auto context = currentContext();

    // The count goes 1, 2, 3 and back to 1 once both messengers are gone. The user that remains is
    // the context's own, which is why the thread keeps running.
    auto vendor = device->open(0);
    EXPECT_EQ(context->eventHandlerUsers(), 2);
    auto hid = device->open(7);
    EXPECT_EQ(context->eventHandlerUsers(), 3);
    vendor.reset();
    hid.reset();
    EXPECT_EQ(context->eventHandlerUsers(), 1);
    EXPECT_TRUE(context->eventThreadRunning());
}

TEST_F(UsbContextTest, StopAtTheLastUserJoinsTheThreadAndAStartRunsANewOne) {
    queryUsbInterfaceInfos();
    const auto context = currentContext();
    context->stopEventHandler();
    EXPECT_FALSE(context->eventThreadRunning());
    EXPECT_EQ(context->eventHandlerUsers(), 0);
    context->startEventHandler();
    EXPECT_TRUE(context->eventThreadRunning());
    EXPECT_EQ(context->eventHandlerUsers(), 1);
}

TEST_F(UsbContextTest, NoThreadIsTakenForAJoinedEventThread) {
    queryUsbInterfaceInfos();
    const auto context = currentContext();
    context->stopEventHandler();
    // A thread started now is often given the id of the one just joined.
    bool onEventThread = true;
    // The join completes before the flag is read, so a plain bool is enough here. The flag starts
    // as true, so the check passes only if the lambda really stored false.
    std::thread([&] { onEventThread = context->onEventThread(); }).join();
    EXPECT_FALSE(onEventThread);
    // Gives back the one user taken by stopEventHandler(), so the context goes into TearDown in
    // the state enumeration left it in.
    context->startEventHandler();
}

TEST_F(UsbContextTest, DeviceListIndicesPastTheEndGiveNothing) {
    bed_->attach(kxemu::tofCamera(devicenames::UsbLocation{1, {1}}));
    queryUsbInterfaceInfos();
    const auto context = currentContext();
    // The root hub and the camera.
    ASSERT_EQ(context->deviceCount(), 2);
    // With a count of 2 the valid indices are 0 and 1, so 2 is the first one past the end.
    EXPECT_NE(context->getDevice(1), nullptr);
    EXPECT_EQ(context->getDevice(2), nullptr);
    EXPECT_EQ(context->getDevice(255), nullptr);
}

TEST_F(UsbContextTest, ReleasedContextLivesOnWhileADeviceObjectHoldsIt) {
    releaseUsbContext();  // nothing to release yet
    auto& camera = bed_->attach(kxemu::tofCamera(devicenames::UsbLocation{1, {1}}));
    auto device = createUsbDevice(recordOf(camera.device(), 0xFF), 0);
    ASSERT_NE(device, nullptr);
    // A weak pointer, because a shared one held by the test would itself keep the context from
    // expiring.
    std::weak_ptr<UsbContext> first = currentContext();

    releaseUsbContext();
    ASSERT_FALSE(first.expired());
    EXPECT_TRUE(first.lock()->eventThreadRunning());
    auto messenger = device->open(0);
    ASSERT_NE(messenger, nullptr);

    // A later enumeration makes a context of its own.
    queryUsbInterfaceInfos();
    EXPECT_NE(currentContext(), first.lock());
    EXPECT_EQ(UsbContext::liveNativeContexts(), 2);

    // The device goes last: its reference is the one that still holds the first context, which
    // leaves only the context of the later enumeration.
    messenger.reset();
    device.reset();
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(UsbContext::liveNativeContexts(), 1);
}

// Drops the test's device pointer from inside the data callback. It refers to that pointer and
// does not copy it, since a copy would be one more owner and the device would survive the reset.
class ReleasingWatcher : public HidDeviceDataWatcher {
public:
    explicit ReleasingWatcher(std::shared_ptr<HidDevice>& device) : device_(device) {}
    void onData(const uint8_t*, uint32_t) override {
        // exchange() returns the old value, so only the first report resets the pointer. The flag
        // turns true before the reset runs, so seeing it set does not yet mean the device is gone.
        if (!released_.exchange(true)) {
            device_.reset();  // the last reference to the device, and so to the context
        }
    }
    std::atomic<bool> released_{false};

private:
    std::shared_ptr<HidDevice>& device_;
};

TEST_F(UsbContextTest, LastReferenceDroppedOnTheEventThreadEndsTheContextWithoutSelfJoin) {
    auto& camera = bed_->attach(kxemu::tofCamera(devicenames::UsbLocation{1, {1}}));
    const auto infos = queryHidDeviceInfo();
    ASSERT_EQ(infos.size(), 1u);
    std::shared_ptr<HidDevice> device = createHidDevice(infos[0]);
    ASSERT_NE(device, nullptr);
    ReleasingWatcher watcher(device);
    device->startCapture(&watcher);
    std::weak_ptr<UsbContext> context = currentContext();
    // Must come before the report is sent: with the shared reference gone, the device holds the
    // context alone when the callback resets it.
    releaseUsbContext();

    camera.device().sendHidReport(std::vector<uint8_t>(32, 1));
    EXPECT_TRUE(eventually([&] { return watcher.released_.load(); }));
    EXPECT_TRUE(eventually([&] { return context.expired(); }));
    // Polled apart from the expiry, because a weak pointer expires before the destructor of its
    // object has finished.
    EXPECT_TRUE(eventually([] { return UsbContext::liveNativeContexts() == 0; }));
    // The process goes on with a fresh context.
    EXPECT_EQ(queryHidDeviceInfo().size(), 1u);
}

}  // namespace
