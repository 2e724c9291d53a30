// The USB topology lookup through the device tree and hub I/O controls: serial, USB version, hub id.
#include "platform/win/UsbTopology.hpp"

#include <cstring>
#include <optional>
#include <vector>

#include <glog/logging.h>

#include "platform/win/UsbPaths.hpp"
#include "platform/win/WinText.hpp"
#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/Handles.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/devices/CfgMgr.hpp"
#include "platform/winapi/devices/DeviceClasses.hpp"
#include "platform/winapi/devices/DeviceIo.hpp"
#include "platform/winapi/devices/SetupApi.hpp"
#include "platform/winapi/devices/UsbIoctl.hpp"

namespace libkxsensor::pal {

namespace {

// Sizes the system reports for names and paths are believed up to this many bytes; device
// names are far shorter, so a larger size is a fault and is refused, never allocated.
constexpr size_t kMaxNameBytes = 32 * 1024;

// Owns a handle or a device information set, closed with `close` when the owner goes.
template <BOOL (*close)(HANDLE)>
class Scoped {
public:
    explicit Scoped(HANDLE handle) : handle_(handle) {}
    ~Scoped() {
        if (valid()) {
            close(handle_);
        }
    }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

    // CreateFileW and SetupDiGetClassDevsW report failure as INVALID_HANDLE_VALUE, other calls as
    // null; both count as nothing to close.
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

using ScopedHandle = Scoped<CloseHandle>;
using ScopedDeviceInfoSet = Scoped<SetupDiDestroyDeviceInfoList>;

// The UTF-16 text from `offset`, up to its terminating zero or the end of the buffer.
std::u16string wideText(const std::vector<uint8_t>& bytes, size_t offset) {
    std::u16string text;
    // The bound keeps the reads inside the buffer: an odd last byte is ignored, and an offset past
    // the end gives an empty text. memcpy is used because the offset need not be aligned for a
    // WCHAR.
    for (size_t at = offset; at + sizeof(WCHAR) <= bytes.size(); at += sizeof(WCHAR)) {
        WCHAR unit = 0;
        std::memcpy(&unit, &bytes[at], sizeof unit);
        if (unit == 0) {
            break;
        }
        text += unit;
    }
    return text;
}

std::u16string widenAscii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A variable-sized name record (UsbIoctl.hpp): asked once with the fixed record to learn its
// ActualLength, then with a zeroed buffer of that length. None when a call fails or the length
// cannot be the size of such a record.
struct NameRecord {
    DWORD code;
    size_t fixedSize;
    size_t lengthOffset;
    size_t nameOffset;
};

constexpr NameRecord kRootHubName{IOCTL_USB_GET_ROOT_HUB_NAME, sizeof(USB_ROOT_HUB_NAME),
                                  offsetof(USB_ROOT_HUB_NAME, ActualLength), offsetof(USB_ROOT_HUB_NAME, RootHubName)};
constexpr NameRecord kConnectionName{IOCTL_USB_GET_NODE_CONNECTION_NAME, sizeof(USB_NODE_CONNECTION_NAME),
                                     offsetof(USB_NODE_CONNECTION_NAME, ActualLength),
                                     offsetof(USB_NODE_CONNECTION_NAME, NodeName)};
constexpr NameRecord kDriverKeyName{IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME,
                                    sizeof(USB_NODE_CONNECTION_DRIVERKEY_NAME),
                                    offsetof(USB_NODE_CONNECTION_DRIVERKEY_NAME, ActualLength),
                                    offsetof(USB_NODE_CONNECTION_DRIVERKEY_NAME, DriverKeyName)};

// With a port, the whole record goes in as well as out, and the port number fills its first four
// bytes, where the two connection records keep their ConnectionIndex. Without one, as for a root
// hub, there is no input. The record must already hold at least four bytes.
bool askForRecord(HANDLE device, const NameRecord& kind, std::optional<ULONG> port, std::vector<uint8_t>& record) {
    if (port) {
        std::memcpy(record.data(), &*port, sizeof *port);
    }
    DWORD returned = 0;
    return DeviceIoControl(device, kind.code, port ? record.data() : nullptr,
                           port ? static_cast<DWORD>(record.size()) : 0, record.data(),
                           static_cast<DWORD>(record.size()), &returned, nullptr) != FALSE;
}

std::optional<std::u16string> queryName(HANDLE device, const NameRecord& kind, std::optional<ULONG> port) {
    std::vector<uint8_t> record(kind.fixedSize, 0);
    if (!askForRecord(device, kind, port, record)) {
        return std::nullopt;
    }
    ULONG length = 0;
    std::memcpy(&length, record.data() + kind.lengthOffset, sizeof length);
    // The length counts the whole record, fixed part included. A smaller one could shrink the
    // buffer below the port number that askForRecord writes into it; one above the limit is
    // refused before the buffer grows.
    if (length < kind.fixedSize || length > kMaxNameBytes) {
        return std::nullopt;
    }
    // This wipes the port number too; the second call writes it again. The zeros also end a name
    // shorter than the buffer.
    record.assign(length, 0);
    if (!askForRecord(device, kind, port, record)) {
        return std::nullopt;
    }
    return wideText(record, kind.nameOffset);
}

std::optional<std::u16string> deviceInstanceId(DEVINST devInst) {
    ULONG length = 0;
    if (CM_Get_Device_ID_Size(&length, devInst, 0) != CR_SUCCESS || length > MAX_DEVICE_ID_LEN) {
        LOG(ERROR) << "CM_Get_Device_ID_Size failed";
        return std::nullopt;
    }
    // The reported size leaves out the terminating zero, hence the extra unit; the resize below
    // takes it off again.
    std::u16string id(length + 1, u'\0');
    if (CM_Get_Device_IDW(devInst, id.data(), length + 1, 0) != CR_SUCCESS) {
        LOG(ERROR) << "CM_Get_Device_ID failed";
        return std::nullopt;
    }
    id.resize(std::char_traits<WCHAR>::length(id.c_str()));
    return id;
}

// The device path of the parent's USB device interface, and the parent's record in the set.
std::optional<std::u16string> parentDevicePath(HDEVINFO set, SP_DEVINFO_DATA& parent) {
    SP_DEVICE_INTERFACE_DATA interface {};
    interface.cbSize = sizeof interface;
    // Only index 0 is asked for: the set was made from the parent's instance id, so its first USB
    // device interface is the parent's.
    if (!SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USB_DEVICE, 0, &interface)) {
        LOG(ERROR) << "SetupDiEnumDeviceInterfaces failed";
        return std::nullopt;
    }
    constexpr size_t kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
    DWORD required = 0;
    // This call only measures and is meant to fail with ERROR_INSUFFICIENT_BUFFER; success or
    // another error counts as a fault. The size must cover the fixed part and at least one
    // character, since the buffer is used as the detail structure below.
    if (SetupDiGetDeviceInterfaceDetailW(set, &interface, nullptr, 0, &required, nullptr) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || required < kPathOffset + sizeof(WCHAR) ||
        required > kMaxNameBytes) {
        LOG(ERROR) << "SetupDiGetDeviceInterfaceDetail failed";
        return std::nullopt;
    }
    std::vector<uint8_t> buffer(required, 0);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    parent.cbSize = sizeof parent;
    // The last argument fills in the parent's device record, which driverKey needs, so this
    // function has to run before it.
    if (!SetupDiGetDeviceInterfaceDetailW(set, &interface, detail, required, nullptr, &parent)) {
        LOG(ERROR) << "SetupDiGetDeviceInterfaceDetail failed";
        return std::nullopt;
    }
    return wideText(buffer, kPathOffset);
}

std::optional<std::u16string> driverKey(HDEVINFO set, SP_DEVINFO_DATA& device) {
    DWORD required = 0;
    if (SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_DRIVER, nullptr, nullptr, 0, &required) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || required == 0 || required > kMaxNameBytes) {
        LOG(ERROR) << "SetupDiGetDeviceRegistryProperty failed in an unexpected manner";
        return std::nullopt;
    }
    std::vector<uint8_t> buffer(required, 0);
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_DRIVER, nullptr, buffer.data(), required, nullptr)) {
        LOG(ERROR) << "SetupDiGetDeviceRegistryProperty failed";
        return std::nullopt;
    }
    return wideText(buffer, 0);
}

// NextDevice lets getUsbDescriptors go on with the next device; Failed and Found both end its
// search, with false and true.
enum class Search { NextDevice, Failed, Found };

// Walks the host controllers for the device with the driver key.
Search findOnHostControllers(const std::u16string& key, std::string& hubId, uint32_t& usbSpec) {
    // Controllers are tried as HCD0, HCD1 and so on. The numbers are expected without gaps: the
    // first that does not open ends the walk.
    for (unsigned number = 0;; ++number) {
        ScopedHandle controller(CreateFileW(widenAscii("\\\\.\\HCD" + std::to_string(number)).c_str(),
                                            GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
        if (!controller.valid()) {
            LOG(ERROR) << "CreateFile failed";
            return Search::NextDevice;
        }
        const auto rootHub = queryName(controller.get(), kRootHubName, std::nullopt);
        if (!rootHub) {
            LOG(ERROR) << "DeviceIoControl failed";
            return Search::Failed;
        }
        auto [bcdUsb, portPath] = walkHub(key, *rootHub);
        if (!portPath.empty()) {
            getHubIdFromPath(portPath, hubId);
            usbSpec = bcdUsb;
            return Search::Found;
        }
    }
}

// Goes from an interface of the camera to its parent device, whose driver key is then looked for
// on the hubs' ports. The serial is set before that last step, so it can be filled in although the
// search does not end in Found.
Search searchDevice(DEVINST devInst, uint16_t vid, uint16_t pid, const std::string& uid, std::string& hubId,
                    uint32_t& usbSpec, std::string& serial) {
    const auto id = deviceInstanceId(devInst);
    if (!id) {
        return Search::Failed;
    }
    uint16_t foundVid = 0;
    uint16_t foundPid = 0;
    uint16_t foundMi = 0;
    std::string foundUid;
    // An id that does not parse is just another device, not a fault. The interface number is read
    // but not compared, so the first interface with the right vid, pid and uid is taken.
    if (!parseDeviceId(foundVid, foundPid, foundMi, foundUid, wcharToUtf8(id->c_str())) || foundVid != vid ||
        foundPid != pid || foundUid != uid) {
        return Search::NextDevice;
    }
    DEVINST parentInst = 0;
    // The hub sees the device plugged into its port, not the interfaces below it, so path and
    // driver key must come from the parent.
    if (CM_Get_Parent(&parentInst, devInst, 0) != CR_SUCCESS) {
        LOG(ERROR) << "CM_Get_Parent failed";
        return Search::Failed;
    }
    const auto parentId = deviceInstanceId(parentInst);
    if (!parentId) {
        return Search::Failed;
    }
    // The instance id goes in as the enumerator, which SetupAPI accepts only together with
    // DIGCF_DEVICEINTERFACE; no class is given, hence DIGCF_ALLCLASSES.
    ScopedDeviceInfoSet parentSet(SetupDiGetClassDevsW(nullptr, parentId->c_str(), nullptr,
                                                       DIGCF_PRESENT | DIGCF_ALLCLASSES | DIGCF_DEVICEINTERFACE));
    if (!parentSet.valid()) {
        LOG(ERROR) << "SetupDiGetClassDevs failed";
        return Search::Failed;
    }
    SP_DEVINFO_DATA parent{};
    const auto path = parentDevicePath(parentSet.get(), parent);
    if (!path) {
        return Search::Failed;
    }
    const std::string narrowPath = lowBytes(*path);
    uint16_t pathVid = 0;
    uint16_t pathPid = 0;
    uint16_t pathMi = 0;
    std::string pathUid;
    std::string pathClass;
    parseUsbPathMultipleInterface(pathVid, pathPid, pathMi, pathUid, narrowPath, pathClass);
    // An instance part such as 0123456789 has no '&' fields, leaves the uid empty and is read as
    // the serial. One such as 6&1a2b3c&0&2 gives a uid, and serial keeps the caller's value.
    if (pathUid.empty()) {
        parseUsbPathSingleInterface(pathVid, pathPid, serial, narrowPath);
    }
    const auto key = driverKey(parentSet.get(), parent);
    if (!key) {
        return Search::Failed;
    }
    return findOnHostControllers(*key, hubId, usbSpec);
}

}  // namespace

// Runs through the present devices of the image class, then of the camera class, until one
// matches. A matching device whose lookup fails ends the search at once; the message at the end is
// logged only after both classes are used up.
bool getUsbDescriptors(uint16_t vid, uint16_t pid, const std::string& uid, std::string& hubId, uint32_t& usbSpec,
                       std::string& serial) {
    for (const GUID& setupClass : {GUID_DEVCLASS_IMAGE, GUID_DEVCLASS_CAMERA}) {
        ScopedDeviceInfoSet devices(
            SetupDiGetClassDevsExW(&setupClass, nullptr, nullptr, DIGCF_PRESENT, nullptr, nullptr, nullptr));
        if (!devices.valid()) {
            return false;
        }
        for (DWORD index = 0;; ++index) {
            SP_DEVINFO_DATA device{};
            device.cbSize = sizeof device;
            if (!SetupDiEnumDeviceInfo(devices.get(), index, &device)) {
                if (GetLastError() == ERROR_NO_MORE_ITEMS) {
                    break;
                }
                continue;
            }
            const Search result = searchDevice(device.DevInst, vid, pid, uid, hubId, usbSpec, serial);
            if (result != Search::NextDevice) {
                return result == Search::Found;
            }
        }
    }
    LOG(ERROR) << "could not find camera in windows device tree";
    return false;
}

// Searches depth first and returns the USB version with the port path, or 0 and an empty path when
// the key is not found. A hub that cannot be opened or asked counts as not found, so the caller
// goes on with its next port or controller. Each level keeps its hub open while it searches the
// hubs below.
std::pair<uint32_t, std::string> walkHub(const std::u16string& driverKey, const std::u16string& hubName) {
    if (hubName.empty()) {
        return {0, {}};
    }
    const std::u16string devicePath = u"\\\\.\\" + hubName;
    ScopedHandle hub(
        CreateFileW(devicePath.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!hub.valid()) {
        return {0, {}};
    }
    USB_NODE_INFORMATION node{};
    DWORD returned = 0;
    if (!DeviceIoControl(hub.get(), IOCTL_USB_GET_NODE_INFORMATION, &node, sizeof node, &node, sizeof node, &returned,
                         nullptr)) {
        return {0, {}};
    }
    const UCHAR ports = node.u.HubInformation.HubDescriptor.bNumberOfPorts;
    // Ports are numbered from 1. The counter is wider than the port count, so a count of 255 still
    // ends the loop.
    for (ULONG port = 1; port <= ports; ++port) {
        USB_NODE_CONNECTION_INFORMATION_EX connection{};
        connection.ConnectionIndex = port;
        if (!DeviceIoControl(hub.get(), IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX, &connection, sizeof connection,
                             &connection, sizeof connection, &returned, nullptr) ||
            connection.ConnectionStatus != DeviceConnected) {
            continue;
        }
        if (connection.DeviceIsHub) {
            auto found = walkHub(driverKey, getHubPortName(hub.get(), port));
            if (!found.second.empty()) {
                return found;
            }
            continue;
        }
        if (hubPortHasDriverKey(driverKey, hub.get(), port)) {
            // bcdUSB is binary-coded decimal: 0x0300 stands for USB 3.0. For port 3 the path is
            // the hub's own path, a space and 3; getHubIdFromPath later takes the hub id out of
            // it.
            return {connection.DeviceDescriptor.bcdUSB, wcharToUtf8(devicePath.c_str()) + " " + std::to_string(port)};
        }
    }
    return {0, {}};
}

std::u16string getHubPortName(HANDLE hub, ULONG port) {
    return queryName(hub, kConnectionName, port).value_or(std::u16string());
}

// A port whose key cannot be read counts as not matching. The comparison is exact, including case.
bool hubPortHasDriverKey(const std::u16string& driverKey, HANDLE hub, ULONG port) {
    const auto key = queryName(hub, kDriverKeyName, port);
    return key && *key == driverKey;
}

}  // namespace libkxsensor::pal
