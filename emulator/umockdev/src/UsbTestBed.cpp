// The umockdev test bed: hubs and camera devices plugged and unplugged with their nodes.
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
            device->stopMotionReports();
            device->releaseAll();
            umockdev_testbed_detach_ioctl(testbed_, device->devNode().c_str(), nullptr);
        }
    }
    for (UMockdevIoctlBase* handler : handlers_) {
        g_object_unref(handler);
    }
    g_object_unref(testbed_);
}

uint8_t UsbTestBed::nextAddress(uint8_t bus) {
    uint8_t& last = lastAddress_[bus];
    last = static_cast<uint8_t>(last == 0 ? 2 : last + 1);
    return last;
}

std::unique_ptr<EmulatedUsbDevice> UsbTestBed::makeHub(const HubDescription& hub) {
    UsbDeviceDescription description;
    description.vid = hub.vid;
    description.pid = hub.pid;
    description.bcdUsb = hub.bcdUsb;
    description.location = hub.location;
    const uint8_t address = hub.location.isRootHub() ? 1 : nextAddress(hub.location.bus);
    return std::make_unique<EmulatedUsbDevice>(
        description, address,
        std::make_shared<usb::DeviceDescriptors>(usb::hubDescriptors(hub.vid, hub.pid, hub.bcdUsb)));
}

void UsbTestBed::plug(EmulatedUsbDevice& device, bool withNode) {
    const UsbDeviceDescription& description = device.description();
    if (withNode) {
        UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
        handlers_.push_back(handler);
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
    present_.insert(device.sysfsPath());
}

void UsbTestBed::unplug(EmulatedUsbDevice& device) {
    const std::string path = device.sysfsPath();
    device.unplug();
    // The "remove" event reads the device's uevent file: it goes before the device does.
    umockdev_testbed_uevent(testbed_, path.c_str(), "remove");
    umockdev_testbed_remove_device(testbed_, path.c_str());
    unlink((root_ + device.devNode()).c_str());
    present_.erase(path);
}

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
        infrastructure_.push_back(std::move(hub));
    }
}

EmulatedCamera& UsbTestBed::attach(const CameraDescription& description,
                                   const std::function<void(EmulatedUsbDevice&)>& prepare) {
    auto camera = std::unique_ptr<EmulatedCamera>(new EmulatedCamera(description));
    for (const HubDescription& hub : description.hubs) {
        ensurePath(hub.location, description);
        camera->hubs_.push_back(makeHub(hub));
        plug(*camera->hubs_.back(), false);
    }
    for (const UsbDeviceDescription& device : description.devices) {
        ensurePath(device.location, description);
        auto descriptors = std::make_shared<usb::DeviceDescriptors>(usb::cameraDescriptors(device, description.name));
        camera->devices_.push_back(
            std::make_unique<EmulatedUsbDevice>(device, nextAddress(device.location.bus), std::move(descriptors)));
        if (prepare) {
            prepare(*camera->devices_.back());
        }
        plug(*camera->devices_.back(), true);
    }
    cameras_.push_back(std::move(camera));
    return *cameras_.back();
}

void UsbTestBed::detach(EmulatedCamera& camera) {
    if (!camera.attached_) {
        return;
    }
    camera.attached_ = false;
    for (auto it = camera.devices_.rbegin(); it != camera.devices_.rend(); ++it) {
        unplug(**it);
    }
    for (auto it = camera.hubs_.rbegin(); it != camera.hubs_.rend(); ++it) {
        unplug(**it);
    }
}

}  // namespace kxemu
