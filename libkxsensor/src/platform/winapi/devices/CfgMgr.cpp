// Stand-in CfgMgr32 queries over the device host's tree: instance ids and parents.
#include "platform/winapi/devices/CfgMgr.hpp"

#include <cstring>
#include <memory>

#include "platform/winapi/base/StringApi.hpp"
#include "platform/winapi/host/DeviceHost.hpp"

namespace {

// The node of a DEVINST in the current tree, which the result keeps alive.
struct FoundNode {
    std::shared_ptr<const winapi::DeviceTree> tree;
    const winapi::DeviceNode* node = nullptr;
};

CONFIGRET findNode(const void* out, DEVINST devInst, ULONG flags, FoundNode& found) {
    if (out == nullptr) {
        return CR_INVALID_POINTER;
    }
    if (flags != 0) {
        return CR_INVALID_FLAG;
    }
    found.tree = winapi::currentDeviceTree();
    found.node = found.tree->find(devInst);
    return found.node == nullptr ? CR_INVALID_DEVNODE : CR_SUCCESS;
}

}  // namespace

CONFIGRET CM_Get_Device_ID_Size(PULONG length, DEVINST devInst, ULONG flags) {
    FoundNode found;
    if (CONFIGRET result = findNode(length, devInst, flags, found); result != CR_SUCCESS) {
        return result;
    }
    *length = static_cast<ULONG>(winapi::toUtf16(found.node->instanceId).size());
    return CR_SUCCESS;
}

CONFIGRET CM_Get_Device_IDW(DEVINST devInst, PWSTR buffer, ULONG bufferLength, ULONG flags) {
    FoundNode found;
    if (CONFIGRET result = findNode(buffer, devInst, flags, found); result != CR_SUCCESS) {
        return result;
    }
    const std::u16string id = winapi::toUtf16(found.node->instanceId);
    if (id.size() + 1 > bufferLength) {
        return CR_BUFFER_SMALL;
    }
    std::memcpy(buffer, id.c_str(), (id.size() + 1) * sizeof(WCHAR));
    return CR_SUCCESS;
}

CONFIGRET CM_Get_Parent(DEVINST* parent, DEVINST devInst, ULONG flags) {
    FoundNode found;
    if (CONFIGRET result = findNode(parent, devInst, flags, found); result != CR_SUCCESS) {
        return result;
    }
    const winapi::DeviceNode* parentNode = found.tree->parentOf(*found.node);
    if (parentNode == nullptr) {
        return CR_NO_SUCH_DEVNODE;
    }
    *parent = parentNode->devInst;
    return CR_SUCCESS;
}
