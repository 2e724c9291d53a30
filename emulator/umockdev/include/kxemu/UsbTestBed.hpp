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
    const CameraDescription& description() const { return description_; }
    size_t deviceCount() const { return devices_.size(); }
    EmulatedUsbDevice& device(size_t index = 0) { return *devices_.at(index); }
    bool attached() const { return attached_; }

private:
    friend class UsbTestBed;
    explicit EmulatedCamera(CameraDescription description) : description_(std::move(description)) {}

    CameraDescription description_;
    std::vector<std::unique_ptr<EmulatedUsbDevice>> hubs_;
    std::vector<std::unique_ptr<EmulatedUsbDevice>> devices_;
    bool attached_ = true;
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
    // gets the next free address on its bus and is handed to `prepare` (to set its endpoints)
    // before it is plugged in; the camera stays valid until the bed goes.
    EmulatedCamera& attach(const CameraDescription& camera,
                           const std::function<void(EmulatedUsbDevice&)>& prepare = {});
    // Unplugs the camera: pending transfers end as on a vanished device, then it leaves the tree.
    void detach(EmulatedCamera& camera);

private:
    std::unique_ptr<EmulatedUsbDevice> makeHub(const HubDescription& hub);
    void plug(EmulatedUsbDevice& device, bool withNode);
    void unplug(EmulatedUsbDevice& device);
    void ensurePath(const UsbLocation& location, const CameraDescription& camera);
    uint8_t nextAddress(uint8_t bus);

    UMockdevTestbed* testbed_ = nullptr;
    std::string root_;
    bool active_ = false;
    std::map<uint8_t, uint8_t> lastAddress_;
    std::vector<std::unique_ptr<EmulatedUsbDevice>> infrastructure_;  // root hubs and plain hubs
    std::vector<std::unique_ptr<EmulatedCamera>> cameras_;
    std::vector<UMockdevIoctlBase*> handlers_;
    std::set<std::string> present_;  // sysfs paths in the tree
};

}  // namespace kxemu
