/*
 * Plugs emulated USB cameras and their hubs into a umockdev test bed and takes them out again.
 * attach() plugs in what a description lists, after ensurePath() has added the hubs missing on the
 * way to the root hub; detach() undoes this for one camera. A device leaves in two steps: unplug()
 * takes it out of sysfs at once, while release() frees its ioctl handler and bus address, normally
 * once no client uses it. In between it waits in unplugged_, which attach() and detach() look
 * through. present_ holds the sysfs paths now plugged in.
 */
#include "kxemu/UsbTestBed.hpp"

#include <umockdev.h>

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "SysfsRecord.hpp"
#include "UsbDescriptors.hpp"

namespace kxemu {

namespace {
constexpr uint16_t kRootHubVendor = 0x1D6B;
constexpr uint16_t kRootHubProduct = 0x0003;
constexpr uint8_t kRootHubAddress = 1;
constexpr uint8_t kLastAddress = 127;
}  // namespace

UsbTestBed::UsbTestBed() : testbed_(umockdev_testbed_new()) {
    g_autofree gchar* root = umockdev_testbed_get_root_dir(testbed_);
    root_ = root;
    // Only meaningful once a test bed exists.
    active_ = umockdev_in_mock_environment();
}

UsbTestBed::~UsbTestBed() {
    for (auto& camera : cameras_) {
        for (auto& device : camera->devices_) {
            device->unplug();
            unplugged_.push_back(std::move(device));
        }
    }
    // Devices a client still holds open are released as well: their handlers have to be detached
    // while the test bed exists.
    releaseUnplugged(true);
    g_object_unref(testbed_);
}

// Addresses go round from 2 to 127 on each bus, starting after the last one given, so a freed
// address is not normally reused at once: 5 is followed by 6, and 0, 1 or 127 by 2. Address 1 is
// left to the root hub.
uint8_t UsbTestBed::takeAddress(uint8_t bus) {
    std::set<uint8_t>& used = usedAddresses_[bus];
    uint8_t& last = lastAddress_[bus];
    // An address in use fails to insert and the search moves on; 127 steps try all 126 addresses
    // before giving up.
    for (int step = 0; step < kLastAddress; ++step) {
        last = static_cast<uint8_t>(last <= kRootHubAddress || last >= kLastAddress ? kRootHubAddress + 1 : last + 1);
        if (used.insert(last).second) {
            return last;
        }
    }
    throw std::runtime_error("emulated USB bus " + std::to_string(bus) + " has no free device address");
}

void UsbTestBed::releaseUnplugged(bool all) {
    for (auto it = unplugged_.begin(); it != unplugged_.end();) {
        if (all || !(*it)->inUse()) {
            release(std::move(*it));
            it = unplugged_.erase(it);
        } else {
            ++it;
        }
    }
}

void UsbTestBed::release(std::unique_ptr<EmulatedUsbDevice> device) {
    // No client holds the node open any more, so no ioctl runs on the handler or will come.
    if (const auto handler = handlers_.find(device.get()); handler != handlers_.end()) {
        // Signal handlers that carry the device as their data must be gone before it is destroyed
        // at the end of this method.
        g_signal_handlers_disconnect_by_data(handler->second, device.get());
        umockdev_testbed_detach_ioctl(testbed_, device->devNode().c_str(), nullptr);
        g_object_unref(handler->second);
        handlers_.erase(handler);
    }
    usedAddresses_[device->description().location.bus].erase(device->address());
}

std::unique_ptr<EmulatedUsbDevice> UsbTestBed::makeHub(const HubDescription& hub) {
    UsbDeviceDescription description;
    description.vid = hub.vid;
    description.pid = hub.pid;
    description.bcdUsb = hub.bcdUsb;
    description.location = hub.location;
    const uint8_t address = hub.location.isRootHub() ? kRootHubAddress : takeAddress(hub.location.bus);
    return std::make_unique<EmulatedUsbDevice>(
        description, address,
        std::make_shared<usb::DeviceDescriptors>(usb::hubDescriptors(hub.vid, hub.pid, hub.bcdUsb)));
}

void UsbTestBed::plug(EmulatedUsbDevice& device, bool withNode) {
    const UsbDeviceDescription& description = device.description();
    // The node and its handler come before the sysfs entry, so a client that sees the device
    // appear can open it straight away.
    if (withNode) {
        UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
        // Recorded before anything can fail, so release() finds and frees the handler when this
        // method throws.
        handlers_[&device] = handler;
        GError* error = nullptr;
        if (!umockdev_testbed_attach_ioctl(testbed_, device.devNode().c_str(), handler, &error) ||
            !device.install(handler, root_)) {
            const std::string message = error ? error->message : "cannot make the device node";
            g_clear_error(&error);
            throw std::runtime_error("emulated USB device " + device.devNode() + ": " + message);
        }
    }
    usb::SysfsDevice node{description.location, device.address(),   description.vid,      description.pid,
                          description.bcdUsb,   description.serial, &device.descriptors()};
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed_, usb::sysfsRecord(node).c_str(), &error)) {
        const std::string message = error ? error->message : "";
        g_clear_error(&error);
        throw std::runtime_error("emulated USB device " + device.sysfsPath() + ": " + message);
    }
    // Entered last: unplug() then leaves sysfs alone for a device that was never added.
    present_.insert(device.sysfsPath());
}

void UsbTestBed::unplug(EmulatedUsbDevice& device) {
    const std::string path = device.sysfsPath();
    device.unplug();
    if (present_.erase(path) > 0) {
        // The "remove" event reads the device's uevent file: it goes before the device does.
        umockdev_testbed_uevent(testbed_, path.c_str(), "remove");
        umockdev_testbed_remove_device(testbed_, path.c_str());
    }
    // Clients that have the node open keep their descriptor. A hub has no node, and the failing
    // unlink is ignored.
    unlink((root_ + device.devNode()).c_str());
}

// Walks up to the root hub and collects the nearest missing hub first, then plugs in backwards,
// since a hub's parent has to be there before it: root hub, outer hub, inner hub.
void UsbTestBed::ensurePath(const UsbLocation& location, const CameraDescription& camera) {
    std::vector<UsbLocation> missing;
    for (UsbLocation step = location.parent();; step = step.parent()) {
        const bool ownHub = std::any_of(camera.hubs.begin(), camera.hubs.end(),
                                        [&](const HubDescription& hub) { return hub.location == step; });
        if (!ownHub && !present_.contains(usb::sysfsPath(step))) {
            missing.push_back(step);
        }
        if (step.isRootHub()) {
            break;
        }
    }
    // A plain hub on the way is a hub of the default description.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        auto hub = it->isRootHub() ? makeHub({.vid = kRootHubVendor, .pid = kRootHubProduct, .location = *it})
                                   : makeHub({.location = *it});
        plug(*hub, false);
        // These hubs belong to no camera and stay when it leaves, so the next camera on the same
        // path finds them in present_.
        infrastructure_.push_back(std::move(hub));
    }
}

EmulatedCamera& UsbTestBed::attach(const CameraDescription& description,
                                   const std::function<void(EmulatedUsbDevice&)>& prepare) {
    releaseUnplugged(false);
    auto camera = std::unique_ptr<EmulatedCamera>(new EmulatedCamera(description));
    try {
        for (const HubDescription& hub : description.hubs) {
            ensurePath(hub.location, description);
            // The camera owns the hub before it is plugged in, so remove() can clean up and give
            // back the address if plug() throws.
            camera->hubs_.push_back(makeHub(hub));
            plug(*camera->hubs_.back(), false);
        }
        for (const UsbDeviceDescription& device : description.devices) {
            ensurePath(device.location, description);
            auto descriptors =
                std::make_shared<usb::DeviceDescriptors>(usb::cameraDescriptors(device, description.name));
            camera->devices_.push_back(
                std::make_unique<EmulatedUsbDevice>(device, takeAddress(device.location.bus), std::move(descriptors)));
            if (prepare) {
                prepare(*camera->devices_.back());
            }
            plug(*camera->devices_.back(), true);
        }
    } catch (...) {
        remove(std::move(camera));  // what was plugged in goes again
        throw;
    }
    cameras_.push_back(std::move(camera));
    return *cameras_.back();
}

// A camera that is not attached here is ignored. Otherwise remove() destroys it, and the caller's
// reference is no longer valid afterwards.
void UsbTestBed::detach(EmulatedCamera& camera) {
    const auto found =
        std::find_if(cameras_.begin(), cameras_.end(),
                     [&](const std::unique_ptr<EmulatedCamera>& attached) { return attached.get() == &camera; });
    if (found == cameras_.end()) {
        return;
    }
    std::unique_ptr<EmulatedCamera> leaving = std::move(*found);
    cameras_.erase(found);
    remove(std::move(leaving));
}

// Works in reverse order of plugging in, devices before hubs. A device still in use outlives its
// camera in unplugged_.
void UsbTestBed::remove(std::unique_ptr<EmulatedCamera> camera) {
    for (auto it = camera->devices_.rbegin(); it != camera->devices_.rend(); ++it) {
        unplug(**it);
        unplugged_.push_back(std::move(*it));
    }
    // Hubs have no node: nothing can hold them open.
    for (auto it = camera->hubs_.rbegin(); it != camera->hubs_.rend(); ++it) {
        unplug(**it);
        release(std::move(*it));
    }
    releaseUnplugged(false);
}

}  // namespace kxemu
