// The device host: its tree and video sources, changes to them, and the process's current host.
#include "platform/winapi/host/DeviceHost.hpp"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

#include "platform/winapi/base/StringApi.hpp"
#include "platform/winapi/user/Dbt.hpp"
#include "platform/winapi/user/DeviceBroadcast.hpp"

namespace winapi {

namespace {

std::atomic<DEVINST> nextDevInst{1};  // unique across hosts, so a stale DEVINST finds nothing

void checkNewNode(const DeviceTree& tree, const DeviceNode& node) {
    if (node.instanceId.empty() || node.instanceId.size() > MAX_DEVICE_ID_LEN) {
        throw std::invalid_argument("device instance id empty or too long: " + node.instanceId);
    }
    if (tree.find(node.instanceId) != nullptr) {
        throw std::invalid_argument("device node exists already: " + node.instanceId);
    }
    const DeviceNode* parent = node.parentInstanceId.empty() ? nullptr : tree.find(node.parentInstanceId);
    if (!node.parentInstanceId.empty() && parent == nullptr) {
        throw std::invalid_argument("parent of " + node.instanceId + " is not present: " + node.parentInstanceId);
    }
    if (node.connection) {
        const uint8_t port = node.connection->port;
        if (parent == nullptr || port == 0 || port > parent->hubPortCount) {
            throw std::invalid_argument("no such hub port for " + node.instanceId);
        }
        if (tree.childOnPort(*parent, port) != nullptr) {
            throw std::invalid_argument("hub port taken, cannot add " + node.instanceId);
        }
    }
    if (node.hostControllerNumber && tree.hostController(*node.hostControllerNumber) != nullptr) {
        throw std::invalid_argument("host controller number taken: " + node.instanceId);
    }
}

struct CurrentHost {
    std::mutex mutex;
    std::shared_ptr<DeviceHost> host;
};

CurrentHost& current() {
    static CurrentHost* instance = new CurrentHost;  // outlives every static that asks for it
    return *instance;
}

}  // namespace

DeviceHost::DeviceHost()
    : tree_(std::make_shared<const DeviceTree>()), sources_(std::make_shared<const std::vector<VideoSource>>()) {}

void DeviceHost::addNode(DeviceNode node) {
    std::lock_guard lock(mutex_);
    checkNewNode(*tree_, node);
    node.devInst = nextDevInst++;
    std::vector<DeviceNode> nodes = tree_->nodes();
    nodes.push_back(std::move(node));
    tree_ = std::make_shared<const DeviceTree>(std::move(nodes));
}

bool DeviceHost::removeNode(std::string_view instanceId) {
    std::lock_guard lock(mutex_);
    const DeviceNode* root = tree_->find(instanceId);
    if (root == nullptr) {
        return false;
    }
    std::vector<std::string> removed{root->instanceId};
    for (size_t i = 0; i < removed.size(); ++i) {
        for (const DeviceNode& node : tree_->nodes()) {
            if (equalIgnoringCase(node.parentInstanceId, removed[i])) {
                removed.push_back(node.instanceId);
            }
        }
    }
    std::vector<DeviceNode> nodes;
    for (const DeviceNode& node : tree_->nodes()) {
        if (std::find(removed.begin(), removed.end(), node.instanceId) == removed.end()) {
            nodes.push_back(node);
        }
    }
    tree_ = std::make_shared<const DeviceTree>(std::move(nodes));
    return true;
}

bool DeviceHost::updateNode(std::string_view instanceId, const std::function<void(DeviceNode&)>& change) {
    std::lock_guard lock(mutex_);
    const DeviceNode* target = tree_->find(instanceId);
    if (target == nullptr) {
        return false;
    }
    std::vector<DeviceNode> nodes = tree_->nodes();
    DeviceNode& node = nodes[static_cast<size_t>(target - tree_->nodes().data())];
    const DeviceNode before = node;
    change(node);
    node.instanceId = before.instanceId;
    node.parentInstanceId = before.parentInstanceId;
    node.devInst = before.devInst;
    tree_ = std::make_shared<const DeviceTree>(std::move(nodes));
    return true;
}

void DeviceHost::addVideoSource(VideoSource source) {
    std::lock_guard lock(mutex_);
    auto sources = std::make_shared<std::vector<VideoSource>>(*sources_);
    for (const VideoSource& existing : *sources) {
        if (equalIgnoringCase(existing.symbolicLink, source.symbolicLink)) {
            throw std::invalid_argument("video source exists already: " + source.symbolicLink);
        }
    }
    sources->push_back(std::move(source));
    sources_ = std::move(sources);
}

bool DeviceHost::removeVideoSource(std::string_view symbolicLink) {
    std::lock_guard lock(mutex_);
    auto sources = std::make_shared<std::vector<VideoSource>>(*sources_);
    const size_t before = sources->size();
    std::erase_if(*sources,
                  [&](const VideoSource& source) { return equalIgnoringCase(source.symbolicLink, symbolicLink); });
    if (sources->size() == before) {
        return false;
    }
    sources_ = std::move(sources);
    return true;
}

std::shared_ptr<const DeviceTree> DeviceHost::tree() const {
    std::lock_guard lock(mutex_);
    return tree_;
}

std::shared_ptr<const std::vector<VideoSource>> DeviceHost::videoSources() const {
    std::lock_guard lock(mutex_);
    return sources_;
}

void DeviceHost::announceArrival(const DeviceInterface& interface) const {
    broadcastDeviceInterfaceEvent(DBT_DEVICEARRIVAL, interface.interfaceClass, toUtf16(interface.path));
}

void DeviceHost::announceRemoval(const DeviceInterface& interface) const {
    broadcastDeviceInterfaceEvent(DBT_DEVICEREMOVECOMPLETE, interface.interfaceClass, toUtf16(interface.path));
}

void DeviceHost::refuseNotifications(const GUID& interfaceClass, bool refuse) {
    std::lock_guard lock(mutex_);
    std::erase(refusedNotifications_, interfaceClass);
    if (refuse) {
        refusedNotifications_.push_back(interfaceClass);
    }
}

bool DeviceHost::refusesNotifications(const GUID& interfaceClass) const {
    std::lock_guard lock(mutex_);
    return std::find(refusedNotifications_.begin(), refusedNotifications_.end(), interfaceClass) !=
           refusedNotifications_.end();
}

void setCurrentDeviceHost(std::shared_ptr<DeviceHost> host) {
    std::shared_ptr<DeviceHost> previous;  // released outside the lock
    std::lock_guard lock(current().mutex);
    previous = std::exchange(current().host, std::move(host));
}

std::shared_ptr<DeviceHost> currentDeviceHost() {
    std::lock_guard lock(current().mutex);
    return current().host;
}

std::shared_ptr<const DeviceTree> currentDeviceTree() {
    auto host = currentDeviceHost();
    return host ? host->tree() : std::make_shared<const DeviceTree>();
}

std::shared_ptr<const std::vector<VideoSource>> currentVideoSources() {
    auto host = currentDeviceHost();
    return host ? host->videoSources() : std::make_shared<const std::vector<VideoSource>>();
}

}  // namespace winapi
