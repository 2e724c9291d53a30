// Stand-in device files of host controllers and hubs, and DeviceIoControl on them.
#include "platform/winapi/devices/DeviceIo.hpp"

#include <cstring>
#include <optional>
#include <string>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/Handles.hpp"
#include "platform/winapi/base/KernelObject.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/base/StringApi.hpp"
#include "platform/winapi/devices/HubDriver.hpp"
#include "platform/winapi/host/DeviceHost.hpp"

namespace winapi {

namespace {

class DeviceFile : public KernelObject {
public:
    DeviceFile(std::shared_ptr<DeviceHost> host, std::string instanceId, bool isHostController)
        : host(std::move(host)), instanceId(std::move(instanceId)), isHostController(isHostController) {}

    const std::shared_ptr<DeviceHost> host;
    const std::string instanceId;
    const bool isHostController;
};

constexpr std::string_view kDevicePrefix = "\\\\.\\";
constexpr std::string_view kHostController = "HCD";

std::optional<uint32_t> hostControllerNumber(std::string_view name) {
    if (name.size() <= kHostController.size() ||
        !equalIgnoringCase(name.substr(0, kHostController.size()), kHostController)) {
        return std::nullopt;
    }
    uint32_t number = 0;
    for (char c : name.substr(kHostController.size())) {
        if (c < '0' || c > '9' || number > 100000) {
            return std::nullopt;
        }
        number = number * 10 + static_cast<uint32_t>(c - '0');
    }
    return number;
}

std::shared_ptr<DeviceFile> openDevice(const std::string& name) {
    auto host = currentDeviceHost();
    if (!host || !name.starts_with(kDevicePrefix)) {
        return nullptr;
    }
    const std::string_view device = std::string_view(name).substr(kDevicePrefix.size());
    auto tree = host->tree();
    if (auto number = hostControllerNumber(device)) {
        const DeviceNode* controller = tree->hostController(*number);
        return controller ? std::make_shared<DeviceFile>(host, controller->instanceId, true) : nullptr;
    }
    const DeviceNode* hub = tree->hubNamed(device);
    return hub ? std::make_shared<DeviceFile>(host, hub->instanceId, false) : nullptr;
}

}  // namespace

}  // namespace winapi

HANDLE CreateFileW(LPCWSTR name, DWORD /*access*/, DWORD /*shareMode*/, LPSECURITY_ATTRIBUTES /*security*/,
                   DWORD disposition, DWORD /*flags*/, HANDLE /*templateFile*/) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto device = winapi::openDevice(winapi::toUtf8(name));
    if (!device) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (disposition != OPEN_EXISTING) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return winapi::openHandle(std::move(device));
}

BOOL DeviceIoControl(HANDLE handle, DWORD code, LPVOID input, DWORD inputSize, LPVOID output, DWORD outputSize,
                     LPDWORD bytesReturned, LPOVERLAPPED overlapped) {
    auto device = winapi::handleObjectAs<winapi::DeviceFile>(handle);
    if (!device) {
        return FALSE;
    }
    if (overlapped != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (bytesReturned == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *bytesReturned = 0;
    auto tree = device->host->tree();
    const winapi::DeviceNode* node = tree->find(device->instanceId);
    if (node == nullptr) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    const winapi::IoBuffers buffers{static_cast<const BYTE*>(input), inputSize, static_cast<BYTE*>(output), outputSize};
    const DWORD error = device->isHostController
                            ? winapi::hostControllerControl(*tree, *node, code, buffers, *bytesReturned)
                            : winapi::hubControl(*tree, *node, code, buffers, *bytesReturned);
    SetLastError(error);
    return error == ERROR_SUCCESS ? TRUE : FALSE;
}
