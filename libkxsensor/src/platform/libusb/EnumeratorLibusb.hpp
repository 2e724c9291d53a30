#pragma once

// The USB backend's view of the attached devices: every interface of every device, device
// objects made from those records, and serial numbers read on demand. The three operations
// serialise on usbEnumeratorMutex and work on the one process-wide context.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <libusb.h>

#include "platform/libusb/UsbInterfaceInfo.hpp"

namespace libkxsensor::pal {

class UsbContext;
class UsbDevice;

extern std::mutex usbEnumeratorMutex;
extern std::shared_ptr<UsbContext> sharedUsbContext;

std::vector<UsbInterfaceInfo> queryUsbInterfaceInfos();
// The first device whose id matches the record's; with retries left, looks again after 500 ms
// in a fresh list. Empty when no device could be made.
std::shared_ptr<UsbDevice> createUsbDevice(const UsbInterfaceInfo& info, uint8_t retries);
// Fills `serial` (lower case) from the device's serial-number string; false when the device is
// not in the list of the last refresh.
bool getUsbSerialNumber(UsbInterfaceInfo& info);
// Drops the process-wide reference to the context.
void releaseUsbContext();

// One GET_DESCRIPTOR request for the serial-number string into the buffer: the number of bytes
// received, or a negative libusb error.
using StringDescriptorRead = std::function<int(uint8_t* buffer, uint16_t length)>;
// The serial text of a string descriptor read as its length byte, then the whole descriptor:
// each byte received from offset 2 on that is not zero (the ASCII of a UTF-16LE text).
std::string readSerialDescriptor(const StringDescriptorRead& read);

std::vector<UsbInterfaceInfo> getUsbInterfaceInfos(libusb_device* device, const libusb_device_descriptor& descriptor);
std::string getUsbHubId(std::string path);
std::string getUidFromDevicePath(std::string path);
std::string getUidFromInstanceId(std::string instanceId);

}  // namespace libkxsensor::pal
