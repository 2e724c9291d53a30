#pragma once

// Everything device-specific behind the stand-in's Windows interfaces: the device tree that
// SetupAPI, CfgMgr32 and the hub I/O controls show, the video-capture sources that Media
// Foundation lists, and the device-interface arrivals and removals that registered windows hear
// of. The process has one current host (kept in this library, so the SDK and the emulator share
// it); with none set there are no devices.
//
// Changes replace the host's tree or source list as a whole, so every query sees one moment and
// queries may run on any thread while devices come and go.

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/winapi/host/DeviceNode.hpp"
#include "platform/winapi/host/DeviceTree.hpp"
#include "platform/winapi/host/VideoSource.hpp"

namespace winapi {

class DeviceHost {
public:
    DeviceHost();

    // Adds a node and assigns its DEVINST. The parent must be present; a node on a port needs a
    // hub parent with that port free. A duplicate instance id or host-controller number, or an
    // instance id longer than MAX_DEVICE_ID_LEN, raises std::invalid_argument.
    void addNode(DeviceNode node);
    // Removes the node with all nodes below it; false when there is none.
    bool removeNode(std::string_view instanceId);
    // Changes a node in place (its instance id, parent and DEVINST stay); false when there is none.
    bool updateNode(std::string_view instanceId, const std::function<void(DeviceNode&)>& change);

    // A duplicate symbolic link raises std::invalid_argument.
    void addVideoSource(VideoSource source);
    bool removeVideoSource(std::string_view symbolicLink);

    std::shared_ptr<const DeviceTree> tree() const;
    std::shared_ptr<const std::vector<VideoSource>> videoSources() const;

    // Every window registered for the interface's class gets WM_DEVICECHANGE with
    // DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE and the interface's path as its name. Whoever
    // changes the host announces what changed once every query shows the change.
    void announceArrival(const DeviceInterface& interface) const;
    void announceRemoval(const DeviceInterface& interface) const;

    // A fault to script: while refused, registrations for notifications of the class fail.
    void refuseNotifications(const GUID& interfaceClass, bool refuse = true);
    bool refusesNotifications(const GUID& interfaceClass) const;

private:
    mutable std::mutex mutex_;
    std::vector<GUID> refusedNotifications_;
    std::shared_ptr<const DeviceTree> tree_;
    std::shared_ptr<const std::vector<VideoSource>> sources_;
};

void setCurrentDeviceHost(std::shared_ptr<DeviceHost> host);
std::shared_ptr<DeviceHost> currentDeviceHost();

// The current host's tree and sources; empty ones when no host is set.
std::shared_ptr<const DeviceTree> currentDeviceTree();
std::shared_ptr<const std::vector<VideoSource>> currentVideoSources();

}  // namespace winapi
