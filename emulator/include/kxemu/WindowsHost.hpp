#pragma once

// The emulated cameras as the Windows stand-in sees them: a device host filled with each
// attached camera's part of the USB tree (host controller, root hub, hubs, devices and the
// function nodes of composite devices, named by DeviceNames) and its video-capture sources.
// A bus's host controller and root hub are made when the first camera uses the bus and stay.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kxemu/CameraDescription.hpp"
#include "platform/winapi/host/DeviceHost.hpp"

namespace kxemu {

class WindowsHost {
public:
    WindowsHost();
    // Uninstalls the host when it is still the current one.
    ~WindowsHost();
    WindowsHost(const WindowsHost&) = delete;
    WindowsHost& operator=(const WindowsHost&) = delete;

    // Makes this the process's current device host.
    void install();

    // Raises std::invalid_argument, leaving nothing of the camera behind, when it clashes with
    // an attached one or hangs on a hub that is not there.
    void attach(const CameraDescription& camera);
    void detach(const CameraDescription& camera);

    winapi::DeviceHost& deviceHost() const { return *host_; }

private:
    struct Added {
        std::vector<std::string> nodes;
        std::vector<std::string> sources;
        std::vector<std::string> hubLocations;
    };

    void ensureBus(uint8_t bus);
    std::string parentOf(const UsbLocation& location) const;
    void addHub(const HubDescription& hub, Added& added);
    void addDevice(const UsbDeviceDescription& device, const std::string& cameraName, Added& added);
    void addNode(winapi::DeviceNode node, Added& added);
    std::string nextDriverKey(const GUID& setupClass);

    const std::shared_ptr<winapi::DeviceHost> host_;
    std::mutex mutex_;
    std::map<uint8_t, std::string> rootHubs_;             // bus -> root hub instance id
    std::map<std::string, std::string> hubs_;             // location text -> hub instance id
    std::map<std::string, unsigned> driverKeyCounters_;  // setup class text -> next index
    uint32_t nextHostController_ = 0;
};

}  // namespace kxemu
