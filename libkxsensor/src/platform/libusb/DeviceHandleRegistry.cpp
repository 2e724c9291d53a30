// The process's registry of shared libusb handles and the kernel drivers detached on them.
#include "platform/libusb/DeviceHandleRegistry.hpp"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/libusb/UsbInterfaceInfo.hpp"

namespace libkxsensor::pal {

namespace {

// An entry exists only while openCount is at least 1. The set holds interface numbers, so noting a
// driver twice re-attaches it once.
struct DeviceHandleEntry {
    libusb_device_handle* handle = nullptr;
    int32_t openCount = 0;
    std::set<uint8_t> detachedDrivers;
};

using RegistryKey = std::pair<libusb_context*, std::string>;

std::mutex deviceHandleRegistryMutex;
std::map<RegistryKey, DeviceHandleEntry> deviceHandleRegistry;

// Searches by handle because its callers have no key. The mutex must be held for as long as the
// returned pointer is used.
DeviceHandleEntry* entryOf(libusb_device_handle* handle) {
    for (auto& [key, entry] : deviceHandleRegistry) {
        if (entry.handle == handle) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

int32_t acquireDeviceHandle(libusb_context* context, libusb_device* device, libusb_device_handle*& handle) {
    std::lock_guard lock(deviceHandleRegistryMutex);
    // Keyed by id rather than by device pointer, so different libusb_device objects with one id
    // share a handle.
    const RegistryKey key{context, getUsbDeviceId(device)};
    if (auto found = deviceHandleRegistry.find(key); found != deviceHandleRegistry.end()) {
        handle = found->second.handle;
        ++found->second.openCount;
        return 0;
    }
    // Opened under the lock, so two callers cannot both miss the entry and open the device twice.
    // A failed open leaves no entry behind.
    const int result = libusb_open(device, &handle);
    if (result != 0) {
        return result;
    }
    libusb_ref_device(device);
    deviceHandleRegistry.emplace(key, DeviceHandleEntry{handle, 1, {}});
    return 0;
}

void releaseDeviceHandle(libusb_context* context, libusb_device* device, libusb_device_handle* handle) {
    std::lock_guard lock(deviceHandleRegistryMutex);
    const auto found = deviceHandleRegistry.find(RegistryKey{context, getUsbDeviceId(device)});
    // With two holders the first release only lowers the count to 1; the second brings it to 0 and
    // goes on to close the handle.
    if (found == deviceHandleRegistry.end() || --found->second.openCount > 0) {
        return;
    }
    // A kernel driver can attach only to an interface that is not claimed, hence release first.
    // Both calls need the open handle, so closing comes last.
    for (const uint8_t interfaceNumber : found->second.detachedDrivers) {
        libusb_release_interface(handle, interfaceNumber);
        libusb_attach_kernel_driver(handle, interfaceNumber);
    }
    deviceHandleRegistry.erase(found);
    libusb_close(handle);
    libusb_unref_device(device);
}

void noteKernelDriverDetached(libusb_device_handle* handle, uint8_t interfaceNumber) {
    std::lock_guard lock(deviceHandleRegistryMutex);
    if (DeviceHandleEntry* entry = entryOf(handle)) {
        entry->detachedDrivers.insert(interfaceNumber);
    }
}

void reattachKernelDriver(libusb_device_handle* handle, uint8_t interfaceNumber) {
    std::lock_guard lock(deviceHandleRegistryMutex);
    DeviceHandleEntry* entry = entryOf(handle);
    // Erasing the note makes this happen once, and the last release will not attach the driver
    // again. An interface without a note is left alone.
    if (entry != nullptr && entry->detachedDrivers.erase(interfaceNumber) > 0) {
        libusb_attach_kernel_driver(handle, interfaceNumber);
    }
}

int32_t deviceHandleOpenCount(libusb_context* context, libusb_device* device) {
    std::lock_guard lock(deviceHandleRegistryMutex);
    const auto found = deviceHandleRegistry.find(RegistryKey{context, getUsbDeviceId(device)});
    return found == deviceHandleRegistry.end() ? 0 : found->second.openCount;
}

}  // namespace libkxsensor::pal
