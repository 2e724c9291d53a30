// The emulator without the USB bed: the Windows side alone, and a camera that clashes.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kxemu/Emulator.hpp"
#include "kxtest/InterfaceEventLog.hpp"
#include "platform/devicenames/DeviceNames.hpp"
#include "platform/winapi/devices/DeviceClasses.hpp"
#include "platform/winapi/host/DeviceHost.hpp"

namespace kxemu {
namespace {

using kxtest::InterfaceEvent;

// How many events of each class, for one direction.
std::map<std::string, size_t> byClass(const std::vector<InterfaceEvent>& events, bool arrival) {
    std::map<std::string, size_t> counts;
    for (const InterfaceEvent& event : events) {
        if (event.arrival == arrival)
            ++counts[winapi::guidText(event.interfaceClass)];
    }
    return counts;
}

const std::string kUsbDevice = winapi::guidText(GUID_DEVINTERFACE_USB_DEVICE);
const std::string kCapture = winapi::guidText(KSCATEGORY_CAPTURE);
const std::string kVideoCamera = winapi::guidText(KSCATEGORY_VIDEO_CAMERA);
const std::string kHid = winapi::guidText(GUID_DEVINTERFACE_HID);

// Without the umockdev preload the emulator serves the Windows side alone.
TEST(Emulator, WithoutTheUsbBedServesTheWindowsSideAndAnnouncesEveryInterface) {
    Emulator emulator;
    ASSERT_FALSE(emulator.usbActive());
    EXPECT_EQ(winapi::currentDeviceHost().get(), &emulator.windowsHost().deviceHost());
    kxtest::InterfaceEventLog log;

    AttachedCamera& camera = emulator.attach(tofCamera({1, {2}}, "TOF0001"));
    EXPECT_TRUE(camera.attached());
    EXPECT_EQ(camera.usbDevice(), nullptr);
    EXPECT_NE(camera.uvcFunction(3), nullptr);
    EXPECT_NE(camera.engine(), nullptr);
    const std::vector<InterfaceEvent> arrived = log.take();
    const std::map<std::string, size_t> expected{{kUsbDevice, 2}, {kCapture, 3}, {kVideoCamera, 3}, {kHid, 1}};
    EXPECT_EQ(byClass(arrived, true), expected);
    EXPECT_EQ(arrived.front().name, "\\\\?\\usb#vid_3a7e&pid_0668#TOF0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
    const std::string uid = devicenames::compositeUid(0x3A7E, 0x0668, "TOF0001");
    EXPECT_EQ(arrived.back().name, devicenames::hidInterfacePath(0x3A7E, 0x0668, 7, uid));

    emulator.detachInterface(camera, 3);
    EXPECT_EQ(camera.uvcFunction(3), nullptr);
    EXPECT_EQ(byClass(log.take(), false), (std::map<std::string, size_t>{{kCapture, 1}, {kVideoCamera, 1}}));
    EXPECT_THROW(emulator.detachInterface(camera, 3), std::invalid_argument);
    emulator.attachInterface(camera, 3);
    EXPECT_NE(camera.uvcFunction(3), nullptr);
    const std::vector<InterfaceEvent> back = log.take();
    EXPECT_EQ(byClass(back, true), (std::map<std::string, size_t>{{kCapture, 1}, {kVideoCamera, 1}}));
    EXPECT_EQ(back[0].name,
              devicenames::interfacePath(0x3A7E, 0x0668, 3, uid, devicenames::InterfacePathKind::Capture));
    EXPECT_THROW(emulator.attachInterface(camera, 3), std::invalid_argument);
    EXPECT_THROW(emulator.attachInterface(camera, 2), std::invalid_argument);  // no such function
    EXPECT_TRUE(log.take().empty());

    emulator.detach(camera);
    EXPECT_FALSE(camera.attached());
    EXPECT_EQ(camera.uvcFunction(1), nullptr);
    const std::vector<InterfaceEvent> left = log.take();
    EXPECT_EQ(byClass(left, false), expected);
    EXPECT_EQ(left.back().name, arrived.front().name);  // functions before their USB device
    emulator.detach(camera);
    EXPECT_TRUE(log.take().empty());
}

TEST(Emulator, AClashingCameraLeavesNothingBehind) {
    Emulator emulator;
    kxtest::InterfaceEventLog log;
    emulator.attach(quilo2Camera({1, {3}}, "QII0001"));
    log.take();
    EXPECT_THROW(emulator.attach(quilo2Camera({1, {3}}, "QII0002")), std::invalid_argument);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(emulator.windowsHost().deviceHost().videoSources()->size(), 3u);
}

}  // namespace
}  // namespace kxemu
