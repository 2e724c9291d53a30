#pragma once

// One moment of a host's device tree. Immutable: the host replaces its tree on every change,
// so a reader keeps a consistent view for as long as it holds one.

#include <string>
#include <string_view>
#include <vector>

#include "platform/winapi/host/DeviceNode.hpp"

namespace winapi {

class DeviceTree {
public:
    DeviceTree() = default;
    explicit DeviceTree(std::vector<DeviceNode> nodes) : nodes_(std::move(nodes)) {}

    const std::vector<DeviceNode>& nodes() const { return nodes_; }

    // Instance ids compare without regard to case, as the system's do.
    const DeviceNode* find(std::string_view instanceId) const;
    const DeviceNode* find(DEVINST devInst) const;
    const DeviceNode* parentOf(const DeviceNode& node) const;
    const DeviceNode* childOnPort(const DeviceNode& hub, uint8_t port) const;
    const DeviceNode* hostController(uint32_t number) const;
    // The hub whose name (see hubName) equals the text, without regard to case.
    const DeviceNode* hubNamed(std::string_view name) const;

    // A hub's name as hub drivers report it: its hub interface path without the "\\?\" prefix;
    // empty for a node without one.
    static std::string hubName(const DeviceNode& node);

private:
    std::vector<DeviceNode> nodes_;
};

bool equalIgnoringCase(std::string_view a, std::string_view b);

}  // namespace winapi
