/*
 * Checks the life cycle of the Windows platform object and what it reports about cameras. The
 * first tests create and release it on one or two threads and probe, through the result of a
 * repeated COM initialisation, whether the COM and Media Foundation start-ups were balanced. The
 * fixture tests install an emulated Windows host, attach cameras to it and compare the records and
 * devices the platform returns. COM state belongs to the thread and outlasts a test body, so a
 * test that leaves an initialisation behind affects those that run after it on the same thread.
 */
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kxemu/WindowsHost.hpp"
#include "kxtest/LogCapture.hpp"
#include "platform/pal/KxPal.hpp"
#include "platform/win/WmfPal.hpp"
#include "platform/winapi/DeviceNames.hpp"
#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/com/ComApi.hpp"
#include "platform/winapi/devices/DeviceClasses.hpp"
#include "platform/winapi/mf/MfApi.hpp"

namespace libkxsensor::pal {
namespace {

// The result of initialising COM again on this thread, undone at once: S_OK when COM was not
// initialised here, S_FALSE when it was (in that model).
HRESULT comStateFor(DWORD model) {
    const HRESULT result = CoInitializeEx(nullptr, model);
    // S_OK and S_FALSE both add to the thread's initialisation count and need one CoUninitialize
    // each. A failure, such as a thread already in the other model, adds nothing, and undoing it
    // would take away somebody else's initialisation.
    if (SUCCEEDED(result)) {
        CoUninitialize();
    }
    return result;
}

uint64_t systemMilliseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

TEST(WmfPal, KeepsComAndMediaFoundationStartedWhileItLives) {
    // Makes sure that nothing was left started, as the checks below would otherwise prove nothing.
    ASSERT_FALSE(winapi::mediaFoundationStarted());
    std::shared_ptr<KxPal> platform = createPlatform();
    // The cast pointer is a temporary that is gone after this line, so platform is again the sole
    // owner when it is reset below.
    EXPECT_NE(std::dynamic_pointer_cast<WmfPal>(platform), nullptr);
    EXPECT_TRUE(winapi::mediaFoundationStarted());
    EXPECT_EQ(comStateFor(COINIT_MULTITHREADED), S_FALSE);
    // The last reference goes on the creating thread, so COM is undone here too and the next probe
    // finds a fresh thread (S_OK).
    platform.reset();
    EXPECT_FALSE(winapi::mediaFoundationStarted());
    EXPECT_EQ(comStateFor(COINIT_MULTITHREADED), S_OK);
}

// The platform asks for the multithreaded model. On a single-threaded apartment this fails with
// 0x80010106 (RPC_E_CHANGED_MODE), which is logged as a warning and does not stop the creation. As
// that attempt added nothing to the count, the destructor must not call CoUninitialize, or the
// probe below would return S_OK.
TEST(WmfPal, LeavesTheApartmentOfAThreadInAnotherModelAlone) {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    kxtest::LogCapture log;
    createPlatform().reset();
    EXPECT_EQ(log.find("CoInitializeEx returned 0x80010106", google::GLOG_WARNING).size(), 1u);
    EXPECT_EQ(comStateFor(COINIT_APARTMENTTHREADED), S_FALSE);  // the thread's own initialisation holds
    CoUninitialize();
}

TEST(WmfPal, EndedOnAnotherThreadLeavesThatThreadsApartmentAlone) {
    std::shared_ptr<KxPal> platform = createPlatform();
    // The pointer is moved into the lambda so that no reference stays on the creating thread;
    // mutable allows the lambda to reset its own copy.
    std::thread([released = std::move(platform)]() mutable {
        // Done before the release, so that a CoUninitialize made on the wrong thread would show as
        // S_OK in the probe below.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);  // the application's own
        released.reset();
        EXPECT_FALSE(winapi::mediaFoundationStarted());
        EXPECT_EQ(comStateFor(COINIT_MULTITHREADED), S_FALSE);
        CoUninitialize();
    }).join();
    // Only the creating thread can undo its initialisation.
    EXPECT_EQ(comStateFor(COINIT_MULTITHREADED), S_FALSE);
    // Balances the initialisation that the platform made on this thread and could not undo from
    // the other one, so that later tests start without COM.
    CoUninitialize();
}

class WmfPalWithCameras : public testing::Test {
protected:
    // The emulated host is in place before a test body creates a platform, and as a member it
    // outlives the platforms and devices that are local to the body.
    WmfPalWithCameras() { host_.install(); }

    kxemu::WindowsHost host_;
};

TEST_F(WmfPalWithCameras, IsKeptAliveByTheUvcDevicesItMadeAndEndsOnTheThreadThatDropsTheLast) {
    host_.attach(kxemu::quilo2Camera({1, {3}}));
    std::shared_ptr<KxPal> platform = createPlatform();
    const std::vector<UvcDeviceInfo> records = platform->queryUvcDeviceInfo();
    ASSERT_EQ(records.size(), 3u);
    std::shared_ptr<UvcDevice> device = platform->createUvcDevice(records[1]);
    ASSERT_NE(device, nullptr);
    // A weak pointer watches the platform without keeping it alive, so after the reset below only
    // the device can be what holds it.
    const std::weak_ptr<KxPal> held = platform;
    platform.reset();
    EXPECT_FALSE(held.expired());
    EXPECT_TRUE(winapi::mediaFoundationStarted());

    // Dropping the device destroys the platform on this thread as well, and the join guarantees
    // that this is over before the checks.
    std::thread([released = std::move(device)]() mutable { released.reset(); }).join();
    EXPECT_TRUE(held.expired());
    EXPECT_FALSE(winapi::mediaFoundationStarted());
}

// A device has to share ownership of its platform, which an object on the stack cannot give:
// asking it for a shared pointer to itself throws std::bad_weak_ptr. Listing the devices needs no
// such owner and works.
TEST_F(WmfPalWithCameras, MakesUvcDevicesOnlyWhenASharedPointerOwnsIt) {
    host_.attach(kxemu::quilo2Camera({1, {3}}));
    WmfPal platform;
    const std::vector<UvcDeviceInfo> records = platform.queryUvcDeviceInfo();
    ASSERT_FALSE(records.empty());
    EXPECT_THROW(platform.createUvcDevice(records[0]), std::bad_weak_ptr);
}

TEST_F(WmfPalWithCameras, CompletesEveryUvcInterfaceFromTheUsbTreeAsFarAsTheLookupGets) {
    const std::shared_ptr<KxPal> platform = createPlatform();
    EXPECT_TRUE(platform->queryUvcDeviceInfo().empty());

    host_.attach(kxemu::tofCamera({1, {2}}, "TOF0001"));
    // A source the device tree does not know: its lookup finds nothing.
    const std::string orphan = "\\\\?\\usb#vid_3a7e&pid_0668&mi_01#6&0badf00d&0&0001#" +
                               std::string(winapi::kVideoCaptureInterfaceClass) + "\\global";
    // The path is known as a video source only, so it is listed, but the USB tree has no entry to
    // complete it from.
    host_.deviceHost().addVideoSource({orphan, "orphan", {KSCATEGORY_VIDEO_CAMERA}, nullptr});

    const std::vector<UvcDeviceInfo> records = platform->queryUvcDeviceInfo();
    ASSERT_EQ(records.size(), 4u);
    // The camera sits on port 2 of bus 1, so its hub is the root hub, named by the same bus with
    // an empty port list.
    const std::string rootHubId = winapi::deviceInstancePart({1, {}}, "");
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(records[i].path);
        // The camera's three video interfaces have the numbers 1, 3 and 5.
        EXPECT_EQ(records[i].mi, 1 + 2 * i);
        // The serial was given as TOF0001 and comes back in lower case.
        EXPECT_EQ(records[i].serial, "tof0001");
        EXPECT_EQ(records[i].usbSpec, 0x0300u);
        EXPECT_EQ(records[i].hubId, rootHubId);
    }
    // A failed lookup does not drop the record. Its uid still comes from the path, while the
    // serial, USB version and hub id keep their empty values.
    EXPECT_EQ(records[3].path, orphan);
    EXPECT_EQ(records[3].uid, "0badf00d");
    EXPECT_EQ(records[3].serial, "");
    EXPECT_EQ(records[3].usbSpec, 0u);
    EXPECT_EQ(records[3].hubId, "");
}

TEST_F(WmfPalWithCameras, AnswersTheTopologyQuestionWithTheSerialAndTheHubId) {
    host_.attach(kxemu::quiloCamera({2, {1}}, "QL0001"));
    const std::shared_ptr<KxPal> platform = createPlatform();
    const std::vector<UvcDeviceInfo> records = platform->queryUvcDeviceInfo();
    ASSERT_FALSE(records.empty());

    // A marker value shows whether the call wrote to its output argument.
    std::string hubId = "unchanged";
    EXPECT_EQ(platform->queryUsbDescriptors(records[0].vid, records[0].pid, records[0].uid, hubId), "ql0001");
    EXPECT_EQ(hubId, records[0].hubId);
    EXPECT_NE(hubId, "unchanged");

    // For an unknown device the empty serial is the only answer, and the caller's hub id is left
    // as it was.
    hubId = "unchanged";
    EXPECT_EQ(platform->queryUsbDescriptors(0x3A7E, 0x0660, "0badf00d", hubId), "");
    EXPECT_EQ(hubId, "unchanged");
}

TEST(WmfPal, ItsClockIsTheSystemWallClockInMilliseconds) {
    const std::shared_ptr<KxPal> platform = createPlatform();
    const std::shared_ptr<TimeService> clock = platform->createTimeService();
    // The reading is bracketed by two of the test's own from the system clock. Equal values are
    // allowed, as all three can fall into the same millisecond.
    const uint64_t before = systemMilliseconds();
    const uint64_t now = clock->getTime();
    const uint64_t after = systemMilliseconds();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

// Asking for a device by a path that is not present gives a null pointer, not an exception, so
// callers have to test the result.
TEST(WmfPal, RecordsItDoesNotListGiveNoDevices) {
    const std::shared_ptr<KxPal> platform = createPlatform();
    HidDeviceInfo hid;
    hid.id = hid.path = "9-9-9";
    kxtest::LogCapture log;
    EXPECT_EQ(platform->createHidDevice(hid), nullptr);
    EXPECT_EQ(log.find("Creating Hid Device from path: 9-9-9", google::GLOG_INFO).size(), 1u);
    UsbDeviceInfo vendor;
    vendor.id = vendor.path = "9-9-9";
    EXPECT_EQ(platform->createUsbDevice(vendor), nullptr);
}

}  // namespace
}  // namespace libkxsensor::pal
