#pragma once

// The one interface through which the rest of the library reaches the operating system's device
// services: the lists of attached camera interfaces, the device objects that talk to them, the
// hot-plug watcher, a clock and one USB topology question.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pal/PalDeviceWatcher.hpp"
#include "platform/pal/TimeService.hpp"
#include "platform/pal/UvcDevice.hpp"
#include "platform/pal/UvcDeviceInfo.hpp"
#include "platform/pal/hid/HidDevice.hpp"
#include "platform/pal/hid/HidDeviceInfo.hpp"
#include "platform/pal/usbvendor/UsbDeviceInfo.hpp"
#include "platform/pal/usbvendor/VendorDevice.hpp"

namespace libkxsensor::pal {

// Every device object made here may hold the platform: it lives until its last holder lets go.
// The queries may run on several threads at once.
class KxPal {
public:
    // Raises when the interface cannot be opened.
    virtual std::shared_ptr<UvcDevice> createUvcDevice(UvcDeviceInfo info) = 0;
    virtual std::vector<UvcDeviceInfo> queryUvcDeviceInfo() = 0;
    // Empty when no USB device can be made for the record.
    virtual std::shared_ptr<HidDevice> createHidDevice(HidDeviceInfo info) = 0;
    virtual std::vector<HidDeviceInfo> queryHidDeviceInfo() = 0;
    virtual std::vector<UsbDeviceInfo> queryUsbDeviceInfo() = 0;
    // Empty when the record is not among the vendor interfaces last listed; raises
    // std::runtime_error when the interface cannot be opened.
    virtual std::shared_ptr<VendorDevice> createUsbDevice(UsbDeviceInfo info) = 0;
    virtual std::shared_ptr<TimeService> createTimeService() = 0;
    // The watcher uses the platform without holding it: release the watcher first.
    virtual std::shared_ptr<PalDeviceWatcher> createDeviceWatcher() = 0;
    // The serial number of the camera with the keys (empty when not found); `hubId` receives
    // the hub id when the camera is found on a hub and is left as it was otherwise.
    virtual std::string queryUsbDescriptors(uint16_t vid, uint16_t pid, const std::string& uid, std::string& hubId) = 0;
    virtual ~KxPal() = default;
};

// The process's platform object, made once by the device manager.
std::shared_ptr<KxPal> createPlatform();

}  // namespace libkxsensor::pal
