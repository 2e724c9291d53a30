#include "platform/winapi/devices/CfgMgr.hpp"

#include <cstring>

#include "platform/winapi/base/StringApi.hpp"
#include "platform/winapi/host/DeviceHost.hpp"

CONFIGRET CM_Get_Device_ID_Size(PULONG length, DEVINST devInst, ULONG flags) {
    if (length == nullptr) {
        return CR_INVALID_POINTER;
    }
    if (flags != 0) {
        return CR_INVALID_FLAG;
    }
    auto tree = winapi::currentDeviceTree();
    const winapi::DeviceNode* node = tree->find(devInst);
    if (node == nullptr) {
        return CR_INVALID_DEVNODE;
    }
    *length = static_cast<ULONG>(winapi::toUtf16(node->instanceId).size());
    return CR_SUCCESS;
}

CONFIGRET CM_Get_Device_IDW(DEVINST devInst, PWSTR buffer, ULONG bufferLength, ULONG flags) {
    if (buffer == nullptr) {
        return CR_INVALID_POINTER;
    }
    if (flags != 0) {
        return CR_INVALID_FLAG;
    }
    auto tree = winapi::currentDeviceTree();
    const winapi::DeviceNode* node = tree->find(devInst);
    if (node == nullptr) {
        return CR_INVALID_DEVNODE;
    }
    const std::u16string id = winapi::toUtf16(node->instanceId);
    if (id.size() + 1 > bufferLength) {
        return CR_BUFFER_SMALL;
    }
    std::memcpy(buffer, id.c_str(), (id.size() + 1) * sizeof(WCHAR));
    return CR_SUCCESS;
}

CONFIGRET CM_Get_Parent(DEVINST* parent, DEVINST devInst, ULONG flags) {
    if (parent == nullptr) {
        return CR_INVALID_POINTER;
    }
    if (flags != 0) {
        return CR_INVALID_FLAG;
    }
    auto tree = winapi::currentDeviceTree();
    const winapi::DeviceNode* node = tree->find(devInst);
    if (node == nullptr) {
        return CR_INVALID_DEVNODE;
    }
    const winapi::DeviceNode* parentNode = tree->parentOf(*node);
    if (parentNode == nullptr) {
        return CR_NO_SUCH_DEVNODE;
    }
    *parent = parentNode->devInst;
    return CR_SUCCESS;
}
