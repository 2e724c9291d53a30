// The emulator's device host: cameras as device-tree nodes, video sources and notifications.
#include "kxemu/WindowsHost.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "kxemu/ExtensionUnitPort.hpp"
#include "platform/devicenames/DeviceNames.hpp"
#include "platform/winapi/devices/DeviceClasses.hpp"

namespace kxemu {

namespace {

constexpr uint8_t kRootHubPorts = 16;

const char* roleName(UvcRole role) {
    switch (role) {
    case UvcRole::Depth: return "Depth";
    case UvcRole::Ir: return "IR";
    case UvcRole::Color: return "Color";
    }
    return "";
}

std::vector<GUID> categoriesOf(UvcListing listing) {
    switch (listing) {
    case UvcListing::VideoCamera: return {KSCATEGORY_VIDEO_CAMERA};
    case UvcListing::SensorCamera: return {KSCATEGORY_SENSOR_CAMERA};
    case UvcListing::Both: return {KSCATEGORY_VIDEO_CAMERA, KSCATEGORY_SENSOR_CAMERA};
    }
    return {};
}

winapi::UsbConnection connectionOf(const UsbLocation& location, uint16_t bcdUsb, uint16_t vid, uint16_t pid) {
    // The last entry is the port on the direct parent, so the list must not be empty. Both callers
    // run parentOf first, which throws for a root hub location.
    return winapi::UsbConnection{.port = location.ports.back(), .bcdUsb = bcdUsb, .vid = vid, .pid = pid};
}

std::string hubInstanceId(const HubDescription& hub) {
    return devicenames::deviceInstanceId(hub.vid, hub.pid, devicenames::deviceInstancePart(hub.location, ""));
}

// Derived from the description alone, so detach finds the node that attach created without storing
// any handle.
std::string deviceInstanceId(const UsbDeviceDescription& device) {
    return devicenames::deviceInstanceId(device.vid, device.pid,
                                         devicenames::deviceInstancePart(device.location, device.serial));
}

// What the names of a composite device's functions share.
std::string functionUid(const UsbDeviceDescription& device) {
    return devicenames::compositeUid(device.vid, device.pid,
                                     devicenames::deviceInstancePart(device.location, device.serial));
}

std::vector<std::string> sourceLinks(const UsbDeviceDescription& device) {
    // Must agree with the composite test in addDevice: a device with a single interface gets no
    // function nodes, and so has no video sources to remove.
    if (device.interfaceCount() <= 1) {
        return {};
    }
    std::vector<std::string> links;
    for (const UvcFunction& function : device.uvc) {
        links.push_back(uvcSourceLink(device, function.mi));
    }
    return links;
}

}  // namespace

// This link is the interface path in the device tree, the name of the video source and the key in
// functions_. Attaching and detaching both compute it here, so the three stay in step.
std::string uvcSourceLink(const UsbDeviceDescription& device, uint8_t mi) {
    return devicenames::interfacePath(device.vid, device.pid, mi, functionUid(device),
                                      devicenames::InterfacePathKind::VideoCapture);
}

WindowsHost::WindowsHost() : host_(std::make_shared<winapi::DeviceHost>()) {}

WindowsHost::~WindowsHost() {
    // Clears the current host only if it is still this one, so destroying an older WindowsHost
    // does not uninstall one installed after it.
    if (winapi::currentDeviceHost() == host_) {
        winapi::setCurrentDeviceHost(nullptr);
    }
}

void WindowsHost::install() { winapi::setCurrentDeviceHost(host_); }

// Adds the whole camera or, if any step throws, undoes what this call added and rethrows. The
// functions of all its USB devices share one extension unit port and so one engine, which is built
// from camera.command when the caller passes none. Returns the interfaces that appeared, in the
// order they were added.
std::vector<winapi::DeviceInterface> WindowsHost::attach(const CameraDescription& camera,
                                                         std::shared_ptr<ProtocolEngine> engine) {
    std::lock_guard lock(mutex_);
    if (!engine) {
        engine = std::make_shared<ProtocolEngine>(camera.command);
    }
    const auto extensionUnit = std::make_shared<ExtensionUnitPort>(std::move(engine));
    Added added;
    try {
        // Hubs go first because parentOf looks up a device's hub in hubs_. For the same reason, a
        // hub plugged into another hub must come after it in camera.hubs.
        for (const HubDescription& hub : camera.hubs) {
            addHub(hub, added);
        }
        for (const UsbDeviceDescription& device : camera.devices) {
            addDevice(device, camera.name, extensionUnit, added);
        }
    } catch (...) {
        rollBack(added);
        throw;
    }
    return added.interfaces;
}

// Removes the devices before the hubs and returns the interfaces that disappeared. Nodes that are
// not in the tree add nothing to the result. The host controller and root hub made by ensureBus
// stay, ready for the next attach on that bus.
std::vector<winapi::DeviceInterface> WindowsHost::detach(const CameraDescription& camera) {
    std::lock_guard lock(mutex_);
    std::vector<winapi::DeviceInterface> removed;
    for (const UsbDeviceDescription& device : camera.devices) {
        const auto gone = removeNode(deviceInstanceId(device), sourceLinks(device));
        removed.insert(removed.end(), gone.begin(), gone.end());
    }
    for (const HubDescription& hub : camera.hubs) {
        const auto gone = removeNode(hubInstanceId(hub), {});
        removed.insert(removed.end(), gone.begin(), gone.end());
        // Without this, a later attach would still find a parent at this location although its
        // node is gone.
        hubs_.erase(hub.location.text());
    }
    return removed;
}

std::vector<winapi::DeviceInterface> WindowsHost::detachFunction(const CameraDescription& camera, size_t device,
                                                                 uint8_t mi) {
    std::lock_guard lock(mutex_);
    const UsbDeviceDescription& usb = camera.devices.at(device);
    const std::string instanceId = devicenames::interfaceInstanceId(usb.vid, usb.pid, mi, functionUid(usb));
    // Unlike detach, which passes over missing nodes, this throws when the function is not
    // attached. A device index out of range throws from at() above.
    if (host_->tree()->find(instanceId) == nullptr) {
        throw std::invalid_argument("no attached function " + instanceId);
    }
    // Only UVC functions have a video source, so for a vendor or HID function removeNode gets no
    // links and just removes the node.
    const bool uvc = std::any_of(usb.uvc.begin(), usb.uvc.end(), [&](const UvcFunction& f) { return f.mi == mi; });
    return removeNode(instanceId, uvc ? std::vector<std::string>{uvcSourceLink(usb, mi)} : std::vector<std::string>{});
}

std::vector<winapi::DeviceInterface> WindowsHost::attachFunction(const CameraDescription& camera, size_t device,
                                                                 uint8_t mi, std::shared_ptr<ProtocolEngine> engine) {
    std::lock_guard lock(mutex_);
    const UsbDeviceDescription& usb = camera.devices.at(device);
    // The function node names the USB device as its parent, so the device node has to be in the
    // tree already.
    if (host_->tree()->find(deviceInstanceId(usb)) == nullptr) {
        throw std::invalid_argument("the USB device is not attached: " + deviceInstanceId(usb));
    }
    Added added;
    try {
        addFunction(usb, mi, camera.name, std::make_shared<ExtensionUnitPort>(std::move(engine)), added);
    } catch (...) {
        rollBack(added);
        throw;
    }
    // addFunction adds nothing for an interface number the device lacks and does not report it;
    // the empty node list is the only sign.
    if (added.nodes.empty()) {
        throw std::invalid_argument("the device has no function " + std::to_string(mi));
    }
    return added.interfaces;
}

// Undoes the steps recorded in added. Nodes go in reverse order, so functions leave before their
// device and devices before their hub. Nodes from ensureBus are not recorded, so a bus created
// during a failed attach remains and is used by the next one.
void WindowsHost::rollBack(const Added& added) {
    for (const std::string& link : added.sources) {
        host_->removeVideoSource(link);
        functions_.erase(link);
    }
    for (auto node = added.nodes.rbegin(); node != added.nodes.rend(); ++node) {
        host_->removeNode(*node);
    }
    for (const std::string& location : added.hubLocations) {
        hubs_.erase(location);
    }
}

// Takes away the node's video sources, then the node, and returns the interfaces of the node and
// everything below it. An instance ID that is not in the tree gives an empty list.
std::vector<winapi::DeviceInterface> WindowsHost::removeNode(const std::string& instanceId,
                                                             const std::vector<std::string>& sourceLinks) {
    for (const std::string& link : sourceLinks) {
        host_->removeVideoSource(link);
        if (auto function = functions_.find(link); function != functions_.end()) {
            // A running UvcStream holds its own shared_ptr to the device, so erasing the entry
            // does not destroy it; the device has to be told that it was unplugged.
            function->second->unplug();
            functions_.erase(function);
        }
    }
    const auto tree = host_->tree();
    std::vector<winapi::DeviceInterface> removed;
    // Depth first, children before their parent.
    const std::function<void(const winapi::DeviceNode&)> collect = [&](const winapi::DeviceNode& node) {
        for (const winapi::DeviceNode& child : tree->nodes()) {
            if (winapi::equalIgnoringCase(child.parentInstanceId, node.instanceId)) {
                collect(child);
            }
        }
        removed.insert(removed.end(), node.interfaces.begin(), node.interfaces.end());
    };
    if (const winapi::DeviceNode* node = tree->find(instanceId)) {
        // Collects before the removal, while the node and its children can still be looked up.
        collect(*node);
        host_->removeNode(instanceId);
    }
    return removed;
}

std::shared_ptr<UvcFunctionDevice> WindowsHost::uvcFunction(const std::string& symbolicLink) const {
    std::lock_guard lock(mutex_);
    const auto function = functions_.find(symbolicLink);
    return function == functions_.end() ? nullptr : function->second;
}

// Creates a host controller and its root hub the first time a bus is used; later calls for that
// bus return at once. Both go straight to the host instead of through the addNode that fills
// Added, so their interfaces are not in the list attach returns.
void WindowsHost::ensureBus(uint8_t bus) {
    if (rootHubs_.contains(bus)) {
        return;
    }
    winapi::DeviceNode controller;
    controller.instanceId = devicenames::hostControllerInstanceId(bus);
    controller.setupClass = GUID_DEVCLASS_USB;
    controller.driverKey = nextDriverKey(GUID_DEVCLASS_USB);
    controller.hostControllerNumber = nextHostController_;
    host_->addNode(controller);
    // Advances only after addNode has returned, so a throw there does not use up a controller
    // number.
    ++nextHostController_;

    winapi::DeviceNode rootHub;
    rootHub.instanceId = devicenames::rootHubInstanceId(bus);
    rootHub.parentInstanceId = controller.instanceId;
    rootHub.setupClass = GUID_DEVCLASS_USB;
    rootHub.driverKey = nextDriverKey(GUID_DEVCLASS_USB);
    rootHub.interfaces = {{GUID_DEVINTERFACE_USB_HUB, devicenames::rootHubPath(bus)}};
    rootHub.hubPortCount = kRootHubPorts;
    host_->addNode(rootHub);
    // Recorded last: if an earlier step throws, the bus still counts as missing and the next call
    // tries again.
    rootHubs_[bus] = rootHub.instanceId;
}

// Finds the instance ID of the node a location plugs into. A device on port 3 of a hub that sits
// on port 2 of bus 1 needs that hub in hubs_, or this throws; a device directly on port 2 gets the
// root hub of bus 1. ensureBus must have run for the bus, since at() throws for an unknown one.
std::string WindowsHost::parentOf(const UsbLocation& location) const {
    if (location.isRootHub()) {
        throw std::invalid_argument("a camera cannot be a root hub: " + location.text());
    }
    const UsbLocation parent = location.parent();
    if (parent.isRootHub()) {
        return rootHubs_.at(parent.bus);
    }
    auto hub = hubs_.find(parent.text());
    if (hub == hubs_.end()) {
        throw std::invalid_argument("no hub at " + parent.text() + " for " + location.text());
    }
    return hub->second;
}

void WindowsHost::addNode(winapi::DeviceNode node, Added& added) {
    // The ID and interfaces are copied because the node is moved into the host. They are recorded
    // only after that call returns, so rollBack never removes a node whose insertion threw.
    const std::string instanceId = node.instanceId;
    const std::vector<winapi::DeviceInterface> interfaces = node.interfaces;
    host_->addNode(std::move(node));
    added.nodes.push_back(instanceId);
    added.interfaces.insert(added.interfaces.end(), interfaces.begin(), interfaces.end());
}

void WindowsHost::addHub(const HubDescription& hub, Added& added) {
    ensureBus(hub.location.bus);
    const std::string instance = devicenames::deviceInstancePart(hub.location, "");
    winapi::DeviceNode node;
    node.instanceId = hubInstanceId(hub);
    node.parentInstanceId = parentOf(hub.location);
    node.setupClass = GUID_DEVCLASS_USB;
    node.driverKey = nextDriverKey(GUID_DEVCLASS_USB);
    node.interfaces = {{GUID_DEVINTERFACE_USB_HUB, devicenames::devicePath(hub.vid, hub.pid, instance, true)}};
    node.connection = connectionOf(hub.location, hub.bcdUsb, hub.vid, hub.pid);
    node.hubPortCount = hub.portCount;
    const std::string instanceId = node.instanceId;
    addNode(std::move(node), added);
    // Makes the hub available as a parent to the hubs and devices added after it.
    hubs_[hub.location.text()] = instanceId;
    added.hubLocations.push_back(hub.location.text());
}

void WindowsHost::addDevice(const UsbDeviceDescription& device, const std::string& cameraName,
                            const std::shared_ptr<ExtensionUnitEndpoint>& extensionUnit, Added& added) {
    ensureBus(device.location.bus);
    const std::string instance = devicenames::deviceInstancePart(device.location, device.serial);
    // A device with several interfaces becomes a USB-class parent with one child node per
    // function. One with a single interface is a plain USB device node and gets no children.
    const bool composite = device.interfaceCount() > 1;
    winapi::DeviceNode node;
    node.instanceId = deviceInstanceId(device);
    node.parentInstanceId = parentOf(device.location);
    node.setupClass = composite ? GUID_DEVCLASS_USB : GUID_DEVCLASS_USBDEVICE;
    node.driverKey = nextDriverKey(node.setupClass);
    node.interfaces = {{GUID_DEVINTERFACE_USB_DEVICE, devicenames::devicePath(device.vid, device.pid, instance)}};
    node.connection = connectionOf(device.location, device.bcdUsb, device.vid, device.pid);
    // The device node goes in before its functions, which name it as their parent.
    addNode(std::move(node), added);
    if (!composite) {
        return;
    }
    for (const UvcFunction& uvc : device.uvc) {
        addFunction(device, uvc.mi, cameraName, extensionUnit, added);
    }
    if (device.vendor) {
        addFunction(device, device.vendor->mi, cameraName, extensionUnit, added);
    }
    if (device.hid) {
        addFunction(device, device.hid->mi, cameraName, extensionUnit, added);
    }
}

// Adds the function with interface number mi, whichever kind it is. addDevice calls it for each
// function in turn and attachFunction for just one, so both give the same node, interfaces and
// video source. If no function has that number, nothing is added.
void WindowsHost::addFunction(const UsbDeviceDescription& device, uint8_t mi, const std::string& cameraName,
                              const std::shared_ptr<ExtensionUnitEndpoint>& extensionUnit, Added& added) {
    const std::string uid = functionUid(device);
    auto addChildNode = [&](const GUID& setupClass, std::vector<winapi::DeviceInterface> interfaces) {
        winapi::DeviceNode child;
        child.instanceId = devicenames::interfaceInstanceId(device.vid, device.pid, mi, uid);
        child.parentInstanceId = deviceInstanceId(device);
        child.setupClass = setupClass;
        child.driverKey = nextDriverKey(setupClass);
        child.interfaces = std::move(interfaces);
        addNode(std::move(child), added);
    };
    for (const UvcFunction& uvc : device.uvc) {
        if (uvc.mi != mi) {
            continue;
        }
        const std::string link = uvcSourceLink(device, mi);
        std::vector<winapi::DeviceInterface> interfaces{
            {KSCATEGORY_CAPTURE,
             devicenames::interfacePath(device.vid, device.pid, mi, uid, devicenames::InterfacePathKind::Capture)}};
        // The listing categories share one link, while KSCATEGORY_CAPTURE has a path of its own: a
        // function listed as Both has three interfaces but two different paths.
        for (const GUID& category : categoriesOf(uvc.listing)) {
            interfaces.push_back({category, link});
        }
        addChildNode(GUID_DEVCLASS_CAMERA, std::move(interfaces));
        // The host's video source and functions_ share this one object, so what a caller does
        // through uvcFunction acts on the device behind that source. A camera named "Cam" lists
        // its depth function as "Cam Depth".
        auto backing = std::make_shared<UvcFunctionDevice>(uvc, extensionUnit);
        host_->addVideoSource({link, cameraName + " " + roleName(uvc.role), categoriesOf(uvc.listing), backing});
        functions_[link] = std::move(backing);
        added.sources.push_back(link);
    }
    if (device.vendor && device.vendor->mi == mi) {
        addChildNode(
            GUID_DEVCLASS_USBDEVICE,
            {{GUID_DEVINTERFACE_USB_DEVICE,
              devicenames::interfacePath(device.vid, device.pid, mi, uid, devicenames::InterfacePathKind::UsbDevice)}});
    }
    if (device.hid && device.hid->mi == mi) {
        addChildNode(GUID_DEVCLASS_HIDCLASS,
                     {{GUID_DEVINTERFACE_HID, devicenames::hidInterfacePath(device.vid, device.pid, mi, uid)}});
    }
}

// Numbers the nodes of each setup class separately, starting at 0000. Counters do not go back when
// nodes are removed, so a camera attached again gets new keys.
std::string WindowsHost::nextDriverKey(const GUID& setupClass) {
    const std::string classText = winapi::guidText(setupClass);
    char index[8];
    // The modulo keeps the index at four digits, which fits the buffer; after 9999 it starts over
    // at 0000.
    std::snprintf(index, sizeof index, "%04u", driverKeyCounters_[classText]++ % 10000);
    return classText + "\\" + index;
}

}  // namespace kxemu
