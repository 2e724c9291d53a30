// The USB topology lookup: placements, hubs, serials, USB versions and faulty lengths.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EmulatedNames.hpp"
#include "kxemu/WindowsHost.hpp"
#include "kxtest/LogCapture.hpp"
#include "platform/devicenames/DeviceNames.hpp"
#include "platform/win/UsbPaths.hpp"
#include "platform/win/UsbTopology.hpp"
#include "platform/winapi/base/Handles.hpp"
#include "platform/winapi/base/StringApi.hpp"
#include "platform/winapi/devices/DeviceClasses.hpp"
#include "platform/winapi/devices/DeviceIo.hpp"

namespace libkxsensor::pal {
namespace {

using namespace expectedNames;
using devicenames::UsbLocation;
using kxemu::CameraDescription;
using kxemu::HubDescription;
using kxemu::UsbDeviceDescription;

// Looks cameras up in an emulated Windows device tree and checks what getUsbDescriptors reports
// about their place on the USB bus. The fixtures install a WindowsHost and attach described
// cameras; a test may then edit single nodes before it asks. Expected uids and hub ids are
// computed from the same camera descriptions, so both sides start from one USB location. The
// outputs begin with marker values, which tells an output left alone from one that was written.
// Some tests call the steps below the lookup directly, down to the queries on a single hub port.
const std::string kUntouched = "untouched";
// Differs from zero as well as from the versions 0x0200 and 0x0300 used here, so a lookup that
// clears the output on failure is noticed too.
constexpr uint32_t kUntouchedSpec = 0xDEAD;

// Holds the return value together with the outputs, because a failed lookup may still have written
// some of them.
struct Lookup {
    bool found = false;
    std::string hubId = kUntouched;
    uint32_t usbSpec = kUntouchedSpec;
    std::string serial = kUntouched;
};

// Passes the preset fields by reference, so whatever the lookup does not write keeps its marker.
Lookup lookUp(uint16_t vid, uint16_t pid, const std::string& uid) {
    Lookup result;
    result.found = getUsbDescriptors(vid, pid, uid, result.hubId, result.usbSpec, result.serial);
    return result;
}

// Takes the uid from the description, not from the tree, so a lookup succeeds only if the tree
// carries the same uid.
Lookup lookUp(const UsbDeviceDescription& device) { return lookUp(device.vid, device.pid, uidOf(device)); }

// Works on its own copy. Hubs are lowered along with the devices, so hubs have to be added before
// this call: busyHost wraps behindHubs in usb2 for that reason.
CameraDescription usb2(CameraDescription camera) {
    for (UsbDeviceDescription& device : camera.devices)
        device.bcdUsb = 0x0200;
    for (HubDescription& hub : camera.hubs)
        hub.bcdUsb = 0x0200;
    return camera;
}

// Appends to the hubs the camera already has. Each location names the port the hub itself is
// plugged into, so a camera at {3, {4, 3}} needs a hub at {3, {4}}.
CameraDescription behindHubs(CameraDescription camera, std::vector<UsbLocation> hubs) {
    for (const UsbLocation& location : hubs)
        camera.hubs.push_back(HubDescription{.location = location});
    return camera;
}

// Cameras on three buses, on root ports and behind one or two hubs, attached together.
std::vector<CameraDescription> busyHost() {
    // PlacementCase picks cameras by their position in this list, so new ones belong at the end. A
    // location is the bus followed by the ports from the root down: {1, {5, 2, 4}} is root port 5
    // on bus 1, port 2 of the hub there and port 4 of the next hub.
    return {
        kxemu::quilo2Camera({1, {3}}),
        usb2(kxemu::tofCamera({2, {1}}, "")),
        kxemu::quiloCamera({1, {2}}),
        usb2(behindHubs(kxemu::bellwickCamera({3, {4, 3}}, ""), {{3, {4}}})),
        behindHubs(kxemu::tofCamera({1, {5, 2, 4}}, "T#1", 0x0638), {{1, {5}}, {1, {5, 2}}}),
    };
}

struct PlacementCase {
    const char* name;
    // Position in busyHost(), and below it the position among that camera's devices.
    size_t camera;
    size_t device;
    uint32_t usbSpec;
    std::optional<std::string> serial;  // none: the path carries no serial, the output stays
};

// Attaches all the cameras for each case, so a lookup has to pick its device out of a populated
// tree with several buses.
class UsbTopologyPlacement : public testing::TestWithParam<PlacementCase> {
protected:
    UsbTopologyPlacement() {
        host_.install();
        for (const CameraDescription& camera : cameras_)
            host_.attach(camera);
    }
    const std::vector<CameraDescription> cameras_ = busyHost();
    kxemu::WindowsHost host_;
};

// The capture starts after the cameras are attached, so it sees the lookup's messages only. A
// successful lookup must log nothing.
TEST_P(UsbTopologyPlacement, FindsHubVersionAndSerial) {
    const PlacementCase& c = GetParam();
    const UsbDeviceDescription& device = cameras_[c.camera].devices[c.device];
    kxtest::LogCapture log;
    const Lookup result = lookUp(device);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.hubId, hubIdOf(device));
    EXPECT_EQ(result.usbSpec, c.usbSpec);
    // A case without a serial demands the marker, not an empty string: the lookup must leave the
    // output as it was.
    EXPECT_EQ(result.serial, c.serial.value_or(kUntouched));
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().message;
}

// Two cases use camera 2 with devices 0 and 1: both parts must give the serial ql0001. Camera 4
// does have a serial, "T#1", yet it counts as unusable and the output stays untouched.
INSTANTIATE_TEST_SUITE_P(Cameras, UsbTopologyPlacement,
                         testing::Values(PlacementCase{"RootPortUsb3WithSerial", 0, 0, 0x0300, "qii0001"},
                                         PlacementCase{"RootPortUsb2WithoutSerial", 1, 0, 0x0200, std::nullopt},
                                         PlacementCase{"BehindAHubUsb3", 2, 0, 0x0300, "ql0001"},
                                         PlacementCase{"BehindAHubSecondPartOfTheCamera", 2, 1, 0x0300, "ql0001"},
                                         PlacementCase{"BehindAHubUsb2WithoutSerial", 3, 0, 0x0200, std::nullopt},
                                         PlacementCase{"BehindTwoHubsUnusableSerial", 4, 0, 0x0300, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// Puts two cameras on bus 1: one directly on root port 2, the other behind its own hub on root
// port 3. Tests that damage one path can use the other for comparison.
class UsbTopologyLookup : public testing::Test {
protected:
    UsbTopologyLookup() {
        host_.install();
        host_.attach(tof_);
        host_.attach(quilo_);
    }

    // The instance id must exist in the tree, since the result of find is dereferenced directly.
    const winapi::DeviceNode& node(const std::string& instanceId) const {
        return *host_.deviceHost().tree()->find(instanceId);
    }
    // Rebuilds the instance id from the description, which gives the tests the node of the whole
    // device rather than one of its function nodes.
    std::string deviceId(const UsbDeviceDescription& device) const {
        return devicenames::deviceInstanceId(device.vid, device.pid,
                                             devicenames::deviceInstancePart(device.location, device.serial));
    }
    // ASSERT_TRUE leaves only this helper. If the node does not exist the test is marked as failed
    // but carries on after the call.
    void change(const std::string& instanceId, const std::function<void(winapi::DeviceNode&)>& edit) {
        ASSERT_TRUE(host_.deviceHost().updateNode(instanceId, edit));
    }

    const CameraDescription tof_ = kxemu::tofCamera({1, {2}}, "TOF0001");
    const CameraDescription quilo_ = kxemu::quiloCamera({1, {3}});
    // Both references point into the cameras above, so they must stay declared after them.
    const UsbDeviceDescription& tofDevice_ = tof_.devices[0];
    const UsbDeviceDescription& quiloMain_ = quilo_.devices[0];
    kxemu::WindowsHost host_;
};

// Vendor and product id are those of an attached camera, so only the uid can rule it out.
TEST_F(UsbTopologyLookup, ACameraNotInTheTreeIsNotFound) {
    kxtest::LogCapture log;
    const Lookup result = lookUp(tofDevice_.vid, tofDevice_.pid, "deadbeef");
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.hubId, kUntouched);
    EXPECT_EQ(result.usbSpec, kUntouchedSpec);
    EXPECT_EQ(result.serial, kUntouched);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message, "could not find camera in windows device tree");
    EXPECT_EQ(log.lines()[0].severity, google::GLOG_ERROR);
}

TEST_F(UsbTopologyLookup, ACameraOnNoHostControllerKeepsTheSerialReadOnTheWay) {
    // Without its number the controller no longer leads to bus 1, so the walk to the hub fails.
    // The serial has been read by then and is not taken back, which means callers cannot treat a
    // false result as "nothing written".
    change(devicenames::hostControllerInstanceId(1), [](winapi::DeviceNode& n) { n.hostControllerNumber.reset(); });
    kxtest::LogCapture log;
    const Lookup result = lookUp(tofDevice_);
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.serial, "tof0001");
    EXPECT_EQ(result.hubId, kUntouched);
    EXPECT_EQ(result.usbSpec, kUntouchedSpec);
    // once for each function node of the camera that matches, then the verdict
    EXPECT_EQ(log.find("CreateFile failed", google::GLOG_ERROR).size(), tofDevice_.uvc.size());
    // Guards the call to back() below, which needs at least one line.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().message, "could not find camera in windows device tree");
}

TEST_F(UsbTopologyLookup, ASerialFoundBeforeAMissingDriverKeyIsKept) {
    // Unlike a failed hub walk, a missing driver key ends the lookup at once: there is one log
    // line and no closing "could not find camera" verdict.
    change(deviceId(tofDevice_), [](winapi::DeviceNode& n) { n.driverKey.clear(); });
    kxtest::LogCapture log;
    const Lookup result = lookUp(tofDevice_);
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.serial, "tof0001");
    EXPECT_EQ(result.hubId, kUntouched);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message, "SetupDiGetDeviceRegistryProperty failed in an unexpected manner");
}

TEST_F(UsbTopologyLookup, AParentWithoutItsUsbInterfaceFails) {
    // The serial stays untouched here, in contrast to the missing driver key: the parent's
    // interface is needed before the serial is read.
    change(deviceId(tofDevice_), [](winapi::DeviceNode& n) { n.interfaces.clear(); });
    kxtest::LogCapture log;
    const Lookup result = lookUp(tofDevice_);
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.serial, kUntouched);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message, "SetupDiEnumDeviceInterfaces failed");
}

TEST_F(UsbTopologyLookup, FindsCamerasOfTheImageClass) {
    const std::string uid = uidOf(tofDevice_);
    // Moves every function node of the camera to the image class. One left in its old class could
    // still be found there and let the test pass for the wrong reason.
    for (const auto& function : tofDevice_.uvc) {
        change(devicenames::interfaceInstanceId(tofDevice_.vid, tofDevice_.pid, function.mi, uid),
               [](winapi::DeviceNode& n) { n.setupClass = GUID_DEVCLASS_IMAGE; });
    }
    const Lookup result = lookUp(tofDevice_);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.hubId, hubIdOf(tofDevice_));
}

TEST_F(UsbTopologyLookup, OnlyInterfaceNodesOfCompositeDevicesAreFound) {
    winapi::DeviceNode whole;
    // There is no MI_ part in this id, so it names a whole device and not a function of a
    // composite one. Its camera class makes the search come across it.
    whole.instanceId = "USB\\VID_3A7E&PID_0640\\SN1";
    whole.parentInstanceId = devicenames::rootHubInstanceId(1);
    whole.setupClass = GUID_DEVCLASS_CAMERA;
    // Port 9 keeps the node clear of the fixture's cameras on ports 2 and 3.
    whole.connection = winapi::UsbConnection{.port = 9, .bcdUsb = 0x0300, .vid = 0x3A7E, .pid = 0x0640};
    host_.deviceHost().addNode(whole);
    kxtest::LogCapture log;
    EXPECT_FALSE(lookUp(0x3A7E, 0x0640, "").found);
    EXPECT_EQ(log.find("incomplete device id", google::GLOG_ERROR).size(), 1u);
    EXPECT_TRUE(lookUp(tofDevice_).found);  // the odd node is passed over
}

TEST_F(UsbTopologyLookup, TheHubPortPathEndsInThePortNumber) {
    // The hub sits on root port 2 of bus 2 and the camera on port 3 of that hub, so the expected
    // path ends in " 3".
    const CameraDescription camera = behindHubs(kxemu::quilo2Camera({2, {2, 3}}), {{2, {2}}});
    host_.attach(camera);
    const winapi::DeviceNode& device = node(deviceId(camera.devices[0]));
    const winapi::DeviceNode& hub =
        node(devicenames::deviceInstanceId(0x05E3, 0x0610, devicenames::deviceInstancePart({2, {2}}, "")));
    const std::string rootHubName = winapi::DeviceTree::hubName(node(devicenames::rootHubInstanceId(2)));

    // The walk starts from the bare root hub name and descends to the port whose driver key
    // matches. It returns the USB version and the path of that port, which getHubIdFromPath then
    // turns into the hub id.
    auto [usbSpec, portPath] = walkHub(winapi::toUtf16(device.driverKey), winapi::toUtf16(rootHubName));
    EXPECT_EQ(usbSpec, 0x0300u);
    EXPECT_EQ(portPath, "\\\\.\\" + winapi::DeviceTree::hubName(hub) + " 3");
    std::string hubId;
    EXPECT_TRUE(getHubIdFromPath(portPath, hubId));
    EXPECT_EQ(hubId, hubIdOf(camera.devices[0]));

    // An unknown key, an empty hub name and a hub that does not exist all give version 0 and an
    // empty path instead of an exception.
    EXPECT_EQ(walkHub(u"{no-such-key}\\0000", winapi::toUtf16(rootHubName)), std::make_pair(0u, std::string()));
    EXPECT_EQ(walkHub(winapi::toUtf16(device.driverKey), u""), std::make_pair(0u, std::string()));
    EXPECT_EQ(walkHub(winapi::toUtf16(device.driverKey), u"usb#no-such-hub"), std::make_pair(0u, std::string()));
}

TEST_F(UsbTopologyLookup, HubPortQueries) {
    // Opening the hub by hand needs the device prefix, which walkHub is spared in the test above.
    const std::u16string rootHub =
        u"\\\\.\\" + winapi::toUtf16(winapi::DeviceTree::hubName(node(devicenames::rootHubInstanceId(1))));
    HANDLE hub = CreateFileW(rootHub.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null.
    ASSERT_NE(hub, INVALID_HANDLE_VALUE);
    const std::u16string tofKey = winapi::toUtf16(node(deviceId(tofDevice_)).driverKey);
    const winapi::DeviceNode& quiloHub =
        node(devicenames::deviceInstanceId(0x05E3, 0x0610, devicenames::deviceInstancePart({1, {3}}, "")));

    // A port yields a name only if a hub hangs on it, which is how a walk can tell where to
    // descend. The driver key query answers for the device directly on the port, so port 3 does
    // not match the other camera's key.
    EXPECT_EQ(getHubPortName(hub, 3), winapi::toUtf16(winapi::DeviceTree::hubName(quiloHub)));
    EXPECT_EQ(getHubPortName(hub, 2), u"");  // a camera, no hub
    EXPECT_TRUE(hubPortHasDriverKey(tofKey, hub, 2));
    EXPECT_FALSE(hubPortHasDriverKey(tofKey, hub, 3));
    for (ULONG port : {0u, 1u, 17u}) {  // no such port, an empty port
        EXPECT_EQ(getHubPortName(hub, port), u"") << port;
        EXPECT_FALSE(hubPortHasDriverKey(tofKey, hub, port)) << port;
    }
    CloseHandle(hub);
}

// Lengths that hubs report for their name records are checked before they size a buffer.
enum class FaultyNode { Camera, RootHub, CameraHub };

// One wrong length, the node that reports it and the outcome expected for the camera behind the
// hub.
struct LengthFault {
    const char* name;
    FaultyNode node;
    uint32_t length;
    bool found;
    const char* log;  // the first line logged, if any
};

constexpr uint32_t kRoomy = 4096;  // more than any name needs

// The base fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class UsbTopologyLengthFault : public UsbTopologyLookup, public testing::WithParamInterface<LengthFault> {};

TEST_P(UsbTopologyLengthFault, IsRefusedNotBelieved) {
    const LengthFault& c = GetParam();
    // The three choices are the nodes on the way to the camera on {1, {3}}: the camera itself, the
    // root hub of bus 1 and the hub on root port 3.
    const std::string faulty =
        c.node == FaultyNode::Camera ? deviceId(quiloMain_)
        : c.node == FaultyNode::RootHub
            ? devicenames::rootHubInstanceId(1)
            : devicenames::deviceInstanceId(0x05E3, 0x0610, devicenames::deviceInstancePart({1, {3}}, ""));
    change(faulty, [&](winapi::DeviceNode& n) { n.reportedNameLength = c.length; });
    kxtest::LogCapture log;
    const Lookup result = lookUp(quiloMain_);
    EXPECT_EQ(result.found, c.found);
    if (c.log != nullptr) {
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().front().message, c.log);
    }
    // The other camera hangs directly on the root hub. A fault in the first camera or its hub must
    // not affect it, while a fault in the root hub name hides both.
    EXPECT_TRUE(lookUp(tofDevice_).found == (c.node != FaultyNode::RootHub));
}

// Lengths that are huge, below the record or too short for the name make the lookup fail. A
// moderate excess such as kRoomy is accepted and the right name still comes out. A bad root hub
// name shows first as "DeviceIoControl failed", the other refusals as "CreateFile failed".
INSTANTIATE_TEST_SUITE_P(
    Faults, UsbTopologyLengthFault,
    testing::Values(LengthFault{"DriverKeyHuge", FaultyNode::Camera, 0x7FFFFFF0, false, "CreateFile failed"},
                    LengthFault{"DriverKeyBelowTheRecord", FaultyNode::Camera, 3, false, "CreateFile failed"},
                    LengthFault{"DriverKeyTooShortForTheName", FaultyNode::Camera, 12, false, "CreateFile failed"},
                    LengthFault{"DriverKeyLongerThanTheName", FaultyNode::Camera, kRoomy, true, nullptr},
                    LengthFault{"RootHubNameHuge", FaultyNode::RootHub, 0xFFFFFFFF, false, "DeviceIoControl failed"},
                    LengthFault{"RootHubNameBelowTheRecord", FaultyNode::RootHub, 4, false, "DeviceIoControl failed"},
                    LengthFault{"HubNameHuge", FaultyNode::CameraHub, 0x80000000, false, "CreateFile failed"},
                    LengthFault{"HubNameLongerThanTheName", FaultyNode::CameraHub, kRoomy, true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace libkxsensor::pal
