#pragma once

// One shared libusb handle per physical device, with the kernel drivers to re-attach.

#include <cstdint>

#include <libusb.h>

// One open libusb handle per physical device, shared by every device object made for it and
// counted by them. Entries are keyed by the libusb context and the device id, so a device object
// never receives a handle that belongs to another context.
namespace libkxsensor::pal {

// 0 and the shared handle, or the failing libusb result.
int32_t acquireDeviceHandle(libusb_context* context, libusb_device* device, libusb_device_handle*& handle);
// The last release re-attaches the kernel drivers detached on the handle and closes it.
void releaseDeviceHandle(libusb_context* context, libusb_device* device, libusb_device_handle* handle);

// Kernel drivers detached on a shared handle, to be re-attached when their interface is released.
void noteKernelDriverDetached(libusb_device_handle* handle, uint8_t interfaceNumber);
// Re-attaches a driver noted for the interface; the caller has released the interface.
void reattachKernelDriver(libusb_device_handle* handle, uint8_t interfaceNumber);

// Holders of the device's entry, 0 when it has none.
int32_t deviceHandleOpenCount(libusb_context* context, libusb_device* device);

}  // namespace libkxsensor::pal
