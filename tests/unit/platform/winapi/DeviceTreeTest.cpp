// The stand-in's device-tree calls: SetupAPI sets, CfgMgr nodes and hub controls.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kxemu/WindowsHost.hpp"
#include "platform/devicenames/DeviceNames.hpp"
#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/Handles.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/base/StringApi.hpp"
#include "platform/winapi/devices/CfgMgr.hpp"
#include "platform/winapi/devices/DeviceClasses.hpp"
#include "platform/winapi/devices/DeviceIo.hpp"
#include "platform/winapi/devices/SetupApi.hpp"
#include "platform/winapi/devices/UsbIoctl.hpp"

namespace winapi {
namespace {

using namespace devicenames;

// Runs SetupAPI, CfgMgr and hub control calls against a simulated bus and compares the answers
// with names built by the device-name helpers or read from the host's own tree. The fixture
// installs the host and then attaches one camera, which tests detach to see what stale sets and
// open handles still answer. SetupAPI, file and control calls report failure through GetLastError,
// read right after the failing call, while the CM_ calls return their code directly. The test
// below needs no host, as it only compares class GUIDs as text.
TEST(DeviceClasses, MatchTheClassesInDeviceNames) {
    EXPECT_EQ(guidText(GUID_DEVINTERFACE_USB_DEVICE), kUsbDeviceInterfaceClass);
    EXPECT_EQ(guidText(GUID_DEVINTERFACE_USB_HUB), kUsbHubInterfaceClass);
    EXPECT_EQ(guidText(KSCATEGORY_VIDEO_CAMERA), kVideoCaptureInterfaceClass);
}

// One camera on port 2 of bus 1's root hub.
class DeviceTreeApi : public testing::Test {
protected:
    DeviceTreeApi() {
        host_.install();
        host_.attach(camera_);
    }

    const kxemu::UsbDeviceDescription& device() const { return camera_.devices[0]; }
    // The instance part comes from location and serial together; the interface path test feeds the
    // same part to devicePath, so both strings name one device.
    std::string instanceId() const {
        return deviceInstanceId(device().vid, device().pid, deviceInstancePart(device().location, device().serial));
    }
    HANDLE openRootHub() const {
        const std::u16string name = u"\\\\.\\" + toUtf16(rootHubPath(1).substr(4));
        return CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }

    // Declared before host_, so the description is built first and outlives the host.
    const kxemu::CameraDescription camera_ = kxemu::quilo2Camera({1, {2}});
    kxemu::WindowsHost host_;
};

// The rule: a call without a buffer fails but reports the size, and a second call with that size
// succeeds.
TEST_F(DeviceTreeApi, InterfaceDetailFollowsTheTwoCallRule) {
    const std::u16string id = toUtf16(instanceId());
    // With DIGCF_DEVICEINTERFACE the second argument is a device instance ID, which narrows the
    // set to this device. DIGCF_ALLCLASSES allows the null class.
    HDEVINFO set =
        SetupDiGetClassDevsW(nullptr, id.c_str(), nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVICE_INTERFACE_DATA interface { sizeof(SP_DEVICE_INTERFACE_DATA) };
    ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USB_DEVICE, 0, &interface));
    // The device has one interface of this class, so index 1 is already past the end.
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USB_DEVICE, 1, &interface));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);

    const std::string path =
        devicePath(device().vid, device().pid, deviceInstancePart(device().location, device().serial));
    DWORD required = 0;
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &interface, nullptr, 0, &required, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // A four-byte cbSize comes before the text, and the terminator counts: a path of 10 characters
    // would need 4 + 11 * 2 = 26 bytes.
    EXPECT_EQ(required, 4 + (path.size() + 1) * 2);

    // Words rather than bytes keep the DWORD at the front aligned. The extra word covers the
    // division's remainder: 26 bytes give 7 words, or 28 bytes.
    std::vector<uint32_t> storage(required / 4 + 1);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
    // cbSize states the size of the fixed structure, not of the buffer. A DWORD and one WCHAR
    // without padding make 6, which is refused here although the buffer is large enough.
    detail->cbSize = 6;
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &interface, detail, required, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &interface, detail, required - 1, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Filled by the successful detail call; the property queries below need it to name the device.
    SP_DEVINFO_DATA owner{sizeof(SP_DEVINFO_DATA)};
    ASSERT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &interface, detail, required, nullptr, &owner));
    EXPECT_EQ(toUtf8(detail->DevicePath), path);

    // the owner's registry property, by the same rule
    DWORD type = 0;
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &owner, SPDRP_DRIVER, &type, nullptr, 0, &required));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Taken from the tree itself, so the property is checked against what the host stores. Unlike
    // the detail record it has no header, only text and terminator.
    const std::string driverKey = host_.deviceHost().tree()->find(instanceId())->driverKey;
    ASSERT_EQ(required, (driverKey.size() + 1) * 2);
    std::vector<BYTE> key(required);
    // Two bytes less is one WCHAR short, so the terminator would not fit.
    EXPECT_FALSE(
        SetupDiGetDeviceRegistryPropertyW(set, &owner, SPDRP_DRIVER, &type, key.data(), required - 2, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(set, &owner, SPDRP_DRIVER, &type, key.data(), required, nullptr));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(toUtf8(reinterpret_cast<const WCHAR*>(key.data())), driverKey);
    // The buffer would do, but this property has no data for the device, which is a different
    // error from a short buffer.
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &owner, 0x0001, &type, key.data(), required, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);

    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USB_DEVICE, 0, &interface));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(DeviceTreeApi, ASetIsASnapshotAndNodesAreReachedByDevInst) {
    HDEVINFO set =
        SetupDiGetClassDevsExW(&GUID_DEVCLASS_CAMERA, nullptr, nullptr, DIGCF_PRESENT, nullptr, nullptr, nullptr);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    // Detached between making the set and walking it, so the loop below can only find nodes that
    // the set itself kept.
    host_.detach(camera_);
    std::vector<DEVINST> listed;
    SP_DEVINFO_DATA node{sizeof(SP_DEVINFO_DATA)};
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &node); ++i)
        listed.push_back(node.DevInst);
    // The loop stops on any failure; this code shows that it reached the end of the list.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(listed.size(), device().uvc.size());  // listed although gone meanwhile
    ULONG length = 0;
    // CfgMgr looks in the live tree, so a DevInst that the set still lists no longer resolves.
    EXPECT_EQ(CM_Get_Device_ID_Size(&length, listed[0], 0), CR_INVALID_DEVNODE);
    SetupDiDestroyDeviceInfoList(set);

    host_.attach(camera_);
    const DeviceNode& parent = *host_.deviceHost().tree()->find(instanceId());
    EXPECT_EQ(CM_Get_Device_ID_Size(&length, parent.devInst, 0), CR_SUCCESS);
    // This length leaves out the terminator, unlike the SetupAPI sizes, so the buffer needs one
    // unit more.
    EXPECT_EQ(length, instanceId().size());
    std::u16string id(length, u'\0');
    EXPECT_EQ(CM_Get_Device_IDW(parent.devInst, id.data(), length, 0), CR_BUFFER_SMALL);  // no room for the zero
    id.resize(length + 1);
    EXPECT_EQ(CM_Get_Device_IDW(parent.devInst, id.data(), length + 1, 0), CR_SUCCESS);
    EXPECT_EQ(toUtf8(id.c_str()), instanceId());

    DEVINST up = parent.devInst;
    int levels = 0;
    // The same variable is input and output, so each success moves one node up: camera to hub, hub
    // to controller, then a failure at the top.
    while (CM_Get_Parent(&up, up, 0) == CR_SUCCESS)
        ++levels;
    EXPECT_EQ(levels, 2);  // root hub, host controller
    EXPECT_EQ(CM_Get_Parent(&up, up, 0), CR_NO_SUCH_DEVNODE);
}

TEST_F(DeviceTreeApi, HubControlsFillTheirPackedRecords) {
    HANDLE controller = CreateFileW(u"\\\\.\\hcd0", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(controller, INVALID_HANDLE_VALUE);
    // Six bytes hold the four-byte length and one WCHAR. That is enough for success with a cut
    // name, and the length still tells the full size; five bytes fail below.
    std::vector<BYTE> record(6, 0);
    DWORD returned = 0;
    ASSERT_TRUE(
        DeviceIoControl(controller, IOCTL_USB_GET_ROOT_HUB_NAME, nullptr, 0, record.data(), 6, &returned, nullptr));
    const std::string rootHubName = rootHubPath(1).substr(4);
    ULONG length = 0;
    std::memcpy(&length, record.data(), 4);
    EXPECT_EQ(length, 4 + (rootHubName.size() + 1) * 2);
    record.assign(length, 0);
    ASSERT_TRUE(DeviceIoControl(controller, IOCTL_USB_GET_ROOT_HUB_NAME, nullptr, 0, record.data(), length, &returned,
                                nullptr));
    EXPECT_EQ(toUtf8(reinterpret_cast<const WCHAR*>(record.data() + 4)), rootHubName);
    EXPECT_FALSE(
        DeviceIoControl(controller, IOCTL_USB_GET_ROOT_HUB_NAME, nullptr, 0, record.data(), 5, &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    CloseHandle(controller);

    HANDLE hub = openRootHub();
    ASSERT_NE(hub, INVALID_HANDLE_VALUE);
    // One 35-byte buffer is both input and output: the port number goes into its first four bytes
    // and the answer overwrites the record. Clearing it first keeps an earlier answer from showing
    // through.
    auto connection = [&](ULONG port, std::vector<BYTE>& bytes) {
        bytes.assign(35, 0);
        std::memcpy(bytes.data(), &port, 4);
        return DeviceIoControl(hub, IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX, bytes.data(), 35, bytes.data(), 35,
                               &returned, nullptr);
    };
    std::vector<BYTE> bytes;
    ASSERT_TRUE(connection(2, bytes));
    EXPECT_EQ(returned, 35u);
    // The device descriptor starts at byte 4, after the port number, and bcdUSB is 2 bytes into
    // it. Low byte first: 0x10, 0x02 reads as 0x0210.
    EXPECT_EQ(bytes[6] | bytes[7] << 8, device().bcdUsb);  // bcdUSB
    EXPECT_EQ(bytes[14] | bytes[15] << 8, device().pid);   // idProduct
    EXPECT_EQ(bytes[24], 0);                               // not a hub
    EXPECT_EQ(bytes[31], DeviceConnected);
    // An empty port is no error; the call succeeds and the status field tells.
    ASSERT_TRUE(connection(1, bytes));
    EXPECT_EQ(bytes[31], NoDeviceConnected);
    // Ports count from 1, so 0 is out of range just as 17 is.
    for (ULONG port : {0u, 17u}) {
        EXPECT_FALSE(connection(port, bytes));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }

    host_.detach(camera_);
    // Room for the port, the length and one WCHAR: 4 + 4 + 2 bytes.
    std::vector<BYTE> name(10, 0);
    const ULONG port = 2;
    std::memcpy(name.data(), &port, 4);
    // The hub handle outlives the camera, so the failure is about the empty port and not the
    // handle.
    EXPECT_FALSE(DeviceIoControl(hub, IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME, name.data(), 10, name.data(), 10,
                                 &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_TRUE(CloseHandle(hub));
    EXPECT_FALSE(DeviceIoControl(hub, IOCTL_USB_GET_NODE_INFORMATION, nullptr, 0, name.data(), 10, &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(DeviceTreeApi, OnlyKnownDevicesOpen) {
    // In turn: a controller number that is not there, no number, an unknown hub, and a right name
    // without its device prefix.
    for (const char16_t* name : {u"\\\\.\\HCD1", u"\\\\.\\HCD", u"\\\\.\\usb#no-such-hub", u"HCD0"}) {
        EXPECT_EQ(CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    }
    setCurrentDeviceHost(nullptr);
    EXPECT_EQ(openRootHub(), INVALID_HANDLE_VALUE);  // no host, no devices
}

}  // namespace
}  // namespace winapi
