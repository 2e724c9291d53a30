#pragma once

// Where a camera sits on the USB tree: its hub, USB version and serial number, found through
// the device tree and the USB hubs. Nothing is cached; every call walks the tree afresh.

#include <cstdint>
#include <string>
#include <utility>

#include "platform/winapi/base/WinTypes.hpp"

namespace libkxsensor::pal {

// Finds the interface node (image or camera class) with the vid, pid and unique id, reads the
// serial from its parent's device path when that carries one, and looks for the parent on the
// hubs of each host controller. True when found on a hub; outputs set before a failure keep
// their new values. Raises std::runtime_error when a name cannot be converted.
bool getUsbDescriptors(uint16_t vid, uint16_t pid, const std::string& uid, std::string& hubId, uint32_t& usbSpec,
                       std::string& serial);

// Searches the hub and the hubs below it for the port whose device has the driver key: the
// port's bcdUSB and "\\.\<hub name> <port>", or (0, "") when not found.
std::pair<uint32_t, std::string> walkHub(const std::u16string& driverKey, const std::u16string& hubName);

// The name of the hub on a port of an open hub; empty when there is none.
std::u16string getHubPortName(HANDLE hub, ULONG port);
// Whether the device on a port of an open hub has exactly this driver key.
bool hubPortHasDriverKey(const std::u16string& driverKey, HANDLE hub, ULONG port);

}  // namespace libkxsensor::pal
