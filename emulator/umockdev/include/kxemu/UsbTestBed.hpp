#pragma once

// Shows emulated cameras to the real libusb through umockdev. The process must run under the
// umockdev preload (LD_PRELOAD=libumockdev-preload.so.0); the test bed must exist before the
// process's first libusb_init, and every libusb context must have ended before it goes.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kxemu/CameraDescription.hpp"
#include "kxemu/EmulatedUsbDevice.hpp"

using UMockdevTestbed = struct _UMockdevTestbed;

namespace kxemu {

// The USB side of one attached camera: its USB devices in description order, and its hubs.
class EmulatedCamera {
public:
    // Without the command state, which the camera's protocol engine keeps.
    const CameraDescription& description() const { return description_; }
    size_t deviceCount() const { return devices_.size(); }
    EmulatedUsbDevice& device(size_t index = 0) { return *devices_.at(index); }

private:
    friend class UsbTestBed;
    explicit EmulatedCamera(const CameraDescription& description)
        : description_{.name = description.name, .hubs = description.hubs, .devices = description.devices} {}

    CameraDescription description_;
    std::vector<std::unique_ptr<EmulatedUsbDevice>> hubs_;
    std::vector<std::unique_ptr<EmulatedUsbDevice>> devices_;
};

class UsbTestBed {
public:
    UsbTestBed();
    ~UsbTestBed();
    UsbTestBed(const UsbTestBed&) = delete;
    UsbTestBed& operator=(const UsbTestBed&) = delete;

    // False without the preload: nothing attached here is seen by libusb.
    bool active() const { return active_; }

    // Plugs the camera in, with root hubs and hubs on the way to it made as needed. Each device
    // gets the first free address on its bus after the last one given (2 to 127, then from 2
    // again) and is handed to `prepare` (to set its endpoints) before it is plugged in; the
    // camera stays valid until it is detached. Raises std::runtime_error when a bus has no free
    // address left, with nothing of the camera plugged in.
    EmulatedCamera& attach(const CameraDescription& camera,
                           const std::function<void(EmulatedUsbDevice&)>& prepare = {});
    // Unplugs the camera: pending transfers end as on a vanished device, its motion reports stop,
    // then it leaves the tree and the camera object goes. Each of its USB devices keeps its ioctl
    // handler, its node and its address only until libusb has closed it, which the next attach
    // or detach notices. Nothing happens for a camera that is not attached.
    void detach(EmulatedCamera& camera);

private:
    std::unique_ptr<EmulatedUsbDevice> makeHub(const HubDescription& hub);
    void plug(EmulatedUsbDevice& device, bool withNode);
    void unplug(EmulatedUsbDevice& device);
    void ensurePath(const UsbLocation& location, const CameraDescription& camera);
    uint8_t takeAddress(uint8_t bus);
    // Unplugs every device and hub of the camera; the camera object goes.
    void remove(std::unique_ptr<EmulatedCamera> camera);
    // Lets go of the unplugged devices nobody holds open any more, or of all of them.
    void releaseUnplugged(bool all);
    void release(std::unique_ptr<EmulatedUsbDevice> device);

    UMockdevTestbed* testbed_ = nullptr;
    std::string root_;
    bool active_ = false;
    std::map<uint8_t, std::set<uint8_t>> usedAddresses_;              // by bus
    std::map<uint8_t, uint8_t> lastAddress_;                          // by bus
    std::vector<std::unique_ptr<EmulatedUsbDevice>> infrastructure_;  // root hubs and plain hubs
    std::vector<std::unique_ptr<EmulatedCamera>> cameras_;
    std::vector<std::unique_ptr<EmulatedUsbDevice>> unplugged_;  // still open in libusb
    std::map<const EmulatedUsbDevice*, UMockdevIoctlBase*> handlers_;
    std::set<std::string> present_;  // sysfs paths in the tree
};

}  // namespace kxemu
