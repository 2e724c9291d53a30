#pragma once

// The emulated cameras as the Windows stand-in sees them: a device host filled with each
// attached camera's part of the USB tree (host controller, root hub, hubs, devices and the
// function nodes of composite devices, named by DeviceNames) and its video-capture sources, each
// backed by a UvcFunctionDevice. A bus's host controller and root hub are made when the first
// camera uses the bus and stay.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kxemu/CameraDescription.hpp"
#include "kxemu/ProtocolEngine.hpp"
#include "kxemu/UvcFunctionDevice.hpp"
#include "platform/winapi/host/DeviceHost.hpp"

namespace kxemu {

// The symbolic link of a UVC function's video-capture source.
std::string uvcSourceLink(const UsbDeviceDescription& device, uint8_t mi);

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
    // an attached one or hangs on a hub that is not there. The extension unit of the camera's
    // UVC functions reaches `engine` (a new one over camera.command when none is given).
    // Returns the device interfaces that came with the camera, in the order they appeared.
    // Nothing is announced: whoever attaches announces them when every side shows the camera.
    std::vector<winapi::DeviceInterface> attach(const CameraDescription& camera,
                                                std::shared_ptr<ProtocolEngine> engine = nullptr);
    // The camera's UVC functions are unplugged: open sources fail from then on. Returns the
    // device interfaces that went, those of child nodes before their parent's.
    std::vector<winapi::DeviceInterface> detach(const CameraDescription& camera);

    // One function of an attached camera's USB device (`device` indexes camera.devices): its
    // child node goes or comes back, with its capture source for a UVC function (a new one,
    // whose extension unit reaches `engine`). Raises std::invalid_argument when the device is not
    // attached, has no such function, or the function is already in the state asked for.
    std::vector<winapi::DeviceInterface> detachFunction(const CameraDescription& camera, size_t device, uint8_t mi);
    std::vector<winapi::DeviceInterface> attachFunction(const CameraDescription& camera, size_t device, uint8_t mi,
                                                        std::shared_ptr<ProtocolEngine> engine);

    winapi::DeviceHost& deviceHost() const { return *host_; }
    // The function behind an attached source (null for none), to script its faults.
    std::shared_ptr<UvcFunctionDevice> uvcFunction(const std::string& symbolicLink) const;

private:
    struct Added {
        std::vector<std::string> nodes;
        std::vector<std::string> sources;
        std::vector<std::string> hubLocations;
        std::vector<winapi::DeviceInterface> interfaces;
    };

    void ensureBus(uint8_t bus);
    std::string parentOf(const UsbLocation& location) const;
    void addHub(const HubDescription& hub, Added& added);
    void addDevice(const UsbDeviceDescription& device, const std::string& cameraName,
                   const std::shared_ptr<ExtensionUnitEndpoint>& extensionUnit, Added& added);
    void addFunction(const UsbDeviceDescription& device, uint8_t mi, const std::string& cameraName,
                     const std::shared_ptr<ExtensionUnitEndpoint>& extensionUnit, Added& added);
    void addNode(winapi::DeviceNode node, Added& added);
    void rollBack(const Added& added);
    // Removes the node with the nodes below it, and the sources of UVC functions among them.
    std::vector<winapi::DeviceInterface> removeNode(const std::string& instanceId,
                                                    const std::vector<std::string>& sourceLinks);
    std::string nextDriverKey(const GUID& setupClass);

    const std::shared_ptr<winapi::DeviceHost> host_;
    mutable std::mutex mutex_;
    std::map<uint8_t, std::string> rootHubs_;                              // bus -> root hub instance id
    std::map<std::string, std::string> hubs_;                              // location text -> hub instance id
    std::map<std::string, unsigned> driverKeyCounters_;                    // setup class text -> next index
    std::map<std::string, std::shared_ptr<UvcFunctionDevice>> functions_;  // by source link
    uint32_t nextHostController_ = 0;
};

}  // namespace kxemu
