// Stand-in SetupAPI: device information sets, interfaces, registry properties and paths.
#include "platform/winapi/devices/SetupApi.hpp"

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/Handles.hpp"
#include "platform/winapi/base/KernelObject.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/base/StringApi.hpp"
#include "platform/winapi/host/DeviceHost.hpp"

namespace winapi {

namespace {

constexpr DWORD kKnownFlags = DIGCF_DEFAULT | DIGCF_PRESENT | DIGCF_ALLCLASSES | DIGCF_PROFILE | DIGCF_DEVICEINTERFACE;

class DeviceInfoSet : public KernelObject {
public:
    explicit DeviceInfoSet(std::vector<DeviceNode> devices) : devices(std::move(devices)) {}
    const std::vector<DeviceNode> devices;
};

bool hasInterfaceOfClass(const DeviceNode& node, const GUID* interfaceClass) {
    for (const DeviceInterface& interface : node.interfaces) {
        if (interfaceClass == nullptr || interface.interfaceClass == *interfaceClass) {
            return true;
        }
    }
    return false;
}

bool matchesEnumerator(const DeviceNode& node, const std::string& enumerator) {
    return equalIgnoringCase(node.instanceId, enumerator) ||
           equalIgnoringCase(node.instanceId.substr(0, node.instanceId.find('\\')), enumerator);
}

bool belongs(const DeviceNode& node, const GUID* classGuid, const std::string* enumerator, DWORD flags) {
    if (enumerator != nullptr && !matchesEnumerator(node, *enumerator)) {
        return false;
    }
    const GUID* filter = (flags & DIGCF_ALLCLASSES) ? nullptr : classGuid;
    if (flags & DIGCF_DEVICEINTERFACE) {
        return hasInterfaceOfClass(node, filter);
    }
    return filter == nullptr || node.setupClass == *filter;
}

// The set's device named by a device record the set handed out.
const DeviceNode* deviceOf(const DeviceInfoSet& set, const SP_DEVINFO_DATA* device) {
    if (device == nullptr || device->cbSize != sizeof(SP_DEVINFO_DATA) || device->Reserved == 0 ||
        device->Reserved > set.devices.size()) {
        return nullptr;
    }
    const DeviceNode& node = set.devices[device->Reserved - 1];
    return node.devInst == device->DevInst ? &node : nullptr;
}

bool fillDevice(const DeviceInfoSet& set, size_t index, SP_DEVINFO_DATA* device) {
    if (device->cbSize != sizeof(SP_DEVINFO_DATA)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return false;
    }
    device->ClassGuid = set.devices[index].setupClass;
    device->DevInst = set.devices[index].devInst;
    device->Reserved = index + 1;
    return true;
}

struct InterfaceRef {
    size_t device;
    size_t interface;
};

ULONG_PTR encode(InterfaceRef ref) { return (static_cast<ULONG_PTR>(ref.device) << 32 | ref.interface) + 1; }

const DeviceInterface* interfaceOf(const DeviceInfoSet& set, const SP_DEVICE_INTERFACE_DATA* data, size_t& device) {
    if (data == nullptr || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA) || data->Reserved == 0) {
        return nullptr;
    }
    const ULONG_PTR value = data->Reserved - 1;
    device = static_cast<size_t>(value >> 32);
    const auto interface = static_cast<size_t>(value & 0xFFFFFFFFu);
    if (device >= set.devices.size() || interface >= set.devices[device].interfaces.size()) {
        return nullptr;
    }
    return &set.devices[device].interfaces[interface];
}

template <typename Result>
Result fail(DWORD error, Result result) {
    SetLastError(error);
    return result;
}

}  // namespace

}  // namespace winapi

using winapi::DeviceInfoSet;
using winapi::fail;

HDEVINFO SetupDiGetClassDevsExW(const GUID* classGuid, PCWSTR enumerator, HWND /*parent*/, DWORD flags,
                                HDEVINFO deviceInfoSet, PCWSTR machineName, PVOID reserved) {
    if ((flags & ~winapi::kKnownFlags) != 0) {
        return fail(ERROR_INVALID_FLAGS, INVALID_HANDLE_VALUE);
    }
    if (deviceInfoSet != nullptr || reserved != nullptr || (machineName != nullptr && *machineName != 0)) {
        return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    }
    const std::string enumeratorText = enumerator ? winapi::toUtf8(enumerator) : std::string();
    auto tree = winapi::currentDeviceTree();
    std::vector<winapi::DeviceNode> devices;
    for (const winapi::DeviceNode& node : tree->nodes()) {
        if (winapi::belongs(node, classGuid, enumerator ? &enumeratorText : nullptr, flags)) {
            devices.push_back(node);
        }
    }
    SetLastError(ERROR_SUCCESS);
    return winapi::openHandle(std::make_shared<DeviceInfoSet>(std::move(devices)));
}

HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR enumerator, HWND parent, DWORD flags) {
    return SetupDiGetClassDevsExW(classGuid, enumerator, parent, flags, nullptr, nullptr, nullptr);
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
    if (!winapi::handleObjectAs<DeviceInfoSet>(set)) {
        return FALSE;
    }
    return CloseHandle(set);
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO handle, DWORD index, PSP_DEVINFO_DATA device) {
    auto set = winapi::handleObjectAs<DeviceInfoSet>(handle);
    if (!set) {
        return FALSE;
    }
    if (device == nullptr) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    if (index >= set->devices.size()) {
        return fail(ERROR_NO_MORE_ITEMS, FALSE);
    }
    return winapi::fillDevice(*set, index, device) ? TRUE : FALSE;
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO handle, PSP_DEVINFO_DATA device, const GUID* interfaceClass, DWORD index,
                                 PSP_DEVICE_INTERFACE_DATA interfaceData) {
    auto set = winapi::handleObjectAs<DeviceInfoSet>(handle);
    if (!set) {
        return FALSE;
    }
    if (interfaceClass == nullptr || interfaceData == nullptr ||
        (device != nullptr && !winapi::deviceOf(*set, device))) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    if (interfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
        return fail(ERROR_INVALID_USER_BUFFER, FALSE);
    }
    const winapi::DeviceNode* only = device ? winapi::deviceOf(*set, device) : nullptr;
    DWORD seen = 0;
    for (size_t d = 0; d < set->devices.size(); ++d) {
        const winapi::DeviceNode& node = set->devices[d];
        if (only != nullptr && only != &node) {
            continue;
        }
        for (size_t i = 0; i < node.interfaces.size(); ++i) {
            if (node.interfaces[i].interfaceClass == *interfaceClass && seen++ == index) {
                interfaceData->InterfaceClassGuid = *interfaceClass;
                interfaceData->Flags = SPINT_ACTIVE;
                interfaceData->Reserved = winapi::encode({d, i});
                return TRUE;
            }
        }
    }
    return fail(ERROR_NO_MORE_ITEMS, FALSE);
}

BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO handle, PSP_DEVICE_INTERFACE_DATA interfaceData,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD detailSize, PDWORD required,
                                      PSP_DEVINFO_DATA device) {
    auto set = winapi::handleObjectAs<DeviceInfoSet>(handle);
    if (!set) {
        return FALSE;
    }
    size_t deviceIndex = 0;
    const winapi::DeviceInterface* interface = winapi::interfaceOf(*set, interfaceData, deviceIndex);
    if (interface == nullptr) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    constexpr DWORD kFixedPart = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
    if ((detail == nullptr && detailSize != 0) ||
        (detail != nullptr &&
         (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) || detailSize < kFixedPart + sizeof(WCHAR)))) {
        return fail(ERROR_INVALID_USER_BUFFER, FALSE);
    }
    const std::u16string path = winapi::toUtf16(interface->path);
    const auto needed = static_cast<DWORD>(kFixedPart + (path.size() + 1) * sizeof(WCHAR));
    if (required != nullptr) {
        *required = needed;
    }
    if (detailSize < needed) {
        return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    }
    if (device != nullptr && !winapi::fillDevice(*set, deviceIndex, device)) {
        return FALSE;
    }
    std::memcpy(detail->DevicePath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO handle, PSP_DEVINFO_DATA device, DWORD property, PDWORD valueType,
                                       PBYTE buffer, DWORD bufferSize, PDWORD required) {
    auto set = winapi::handleObjectAs<DeviceInfoSet>(handle);
    if (!set) {
        return FALSE;
    }
    const winapi::DeviceNode* node = winapi::deviceOf(*set, device);
    if (node == nullptr) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    if (buffer == nullptr && bufferSize != 0) {
        return fail(ERROR_INVALID_USER_BUFFER, FALSE);
    }
    if (property != SPDRP_DRIVER || node->driverKey.empty()) {
        return fail(ERROR_INVALID_DATA, FALSE);
    }
    const std::u16string value = winapi::toUtf16(node->driverKey);
    const auto needed = static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR));
    if (required != nullptr) {
        *required = needed;
    }
    if (bufferSize < needed) {
        return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    }
    std::memcpy(buffer, value.c_str(), needed);
    if (valueType != nullptr) {
        *valueType = REG_SZ;
    }
    return TRUE;
}
