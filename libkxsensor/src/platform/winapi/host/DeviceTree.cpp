// Look-ups in a device tree snapshot: by instance id, handle, parent, port, controller and hub.
#include "platform/winapi/host/DeviceTree.hpp"

#include <algorithm>
#include <cctype>

#include "platform/winapi/devices/DeviceClasses.hpp"

namespace winapi {

namespace {

template <typename Predicate>
const DeviceNode* findIf(const std::vector<DeviceNode>& nodes, Predicate predicate) {
    auto found = std::find_if(nodes.begin(), nodes.end(), predicate);
    return found == nodes.end() ? nullptr : &*found;
}

}  // namespace

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const DeviceNode* DeviceTree::find(std::string_view instanceId) const {
    return findIf(nodes_, [&](const DeviceNode& node) { return equalIgnoringCase(node.instanceId, instanceId); });
}

const DeviceNode* DeviceTree::find(DEVINST devInst) const {
    return findIf(nodes_, [&](const DeviceNode& node) { return node.devInst == devInst; });
}

const DeviceNode* DeviceTree::parentOf(const DeviceNode& node) const {
    return node.parentInstanceId.empty() ? nullptr : find(node.parentInstanceId);
}

const DeviceNode* DeviceTree::childOnPort(const DeviceNode& hub, uint8_t port) const {
    return findIf(nodes_, [&](const DeviceNode& node) {
        return node.connection && node.connection->port == port &&
               equalIgnoringCase(node.parentInstanceId, hub.instanceId);
    });
}

const DeviceNode* DeviceTree::hostController(uint32_t number) const {
    return findIf(nodes_, [&](const DeviceNode& node) { return node.hostControllerNumber == number; });
}

const DeviceNode* DeviceTree::hubNamed(std::string_view name) const {
    return findIf(nodes_, [&](const DeviceNode& node) {
        return node.hubPortCount > 0 && equalIgnoringCase(hubName(node), name);
    });
}

std::string DeviceTree::hubName(const DeviceNode& node) {
    constexpr std::string_view kPrefix = "\\\\?\\";
    for (const DeviceInterface& interface : node.interfaces) {
        if (interface.interfaceClass == GUID_DEVINTERFACE_USB_HUB && interface.path.starts_with(kPrefix)) {
            return interface.path.substr(kPrefix.size());
        }
    }
    return {};
}

}  // namespace winapi
