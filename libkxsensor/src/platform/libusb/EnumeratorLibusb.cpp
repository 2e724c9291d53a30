/*
 * Lists the interfaces of the connected USB devices, opens a device for a chosen interface and
 * reads serial numbers, all through one process-wide libusb context. A query refreshes the
 * context's device list and turns each device's descriptors and names into plain info records. The
 * id in such a record later leads back to the device, by a walk over the list. The list and the
 * context pointer are shared state, so these calls hold one mutex from start to end. String
 * helpers cut the hub id and uid out of Windows-style paths and instance ids.
 */
#include "platform/libusb/EnumeratorLibusb.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include <glog/logging.h>

#include "common/StringConversion.hpp"
#include "platform/libusb/ContextLibusb.hpp"
#include "platform/libusb/DeviceHandleRegistry.hpp"
#include "platform/libusb/UsbDeviceLibusb.hpp"
#include "platform/libusb/UsbDeviceNames.hpp"

namespace libkxsensor::pal {

// Whoever refreshes or walks the shared context's list needs this lock, because a refresh frees
// the devices another walk may be using.
std::mutex usbEnumeratorMutex;
std::shared_ptr<UsbContext> sharedUsbContext;

namespace {

constexpr uint8_t kVideoStreamingSubclass = 2;
constexpr int64_t kWalkLimit = 256;  // the walks index the list with 8 bits
constexpr auto kRetryPause = std::chrono::milliseconds(500);

// The second '&' piece of the third part of an id split at `separator`, when the first part is
// one of the accepted prefixes and the third part has three or more pieces.
std::string uidFromThirdPart(const std::string& id, char separator, std::initializer_list<const char*> prefixes) {
    const std::vector<std::string> parts = split(id, separator);
    if (parts.empty() ||
        std::none_of(prefixes.begin(), prefixes.end(), [&](const char* prefix) { return parts[0] == prefix; })) {
        return "";
    }
    if (parts.size() < 3) {
        LOG(ERROR) << "malformed usb device path: " << id;
        return "";
    }
    const std::vector<std::string> pieces = split(parts[2], '&');
    if (pieces.empty()) {
        LOG(ERROR) << "malformed id string: " << parts[2];
        return "";
    }
    // An instance part that is a plain serial has a single piece and so yields no uid.
    return pieces.size() >= 3 ? pieces[1] : "";
}

// With the cap the last index is 255, so the callers' casts to uint8_t cannot wrap back to the
// start of the list.
int64_t walkLength(const UsbContext& context) { return std::min(context.deviceCount(), kWalkLimit); }

// With the streaming interfaces left out, a USB video function is listed by its control interface.
bool skipped(const libusb_interface_descriptor& setting) {
    return setting.bInterfaceSubClass == kVideoStreamingSubclass || setting.bInterfaceClass == LIBUSB_CLASS_HUB ||
           setting.bInterfaceClass == LIBUSB_CLASS_APPLICATION;
}

// A device that matches but cannot be read or constructed does not end the walk; a later entry
// with the same id may still succeed. Null tells createUsbDevice to try again.
std::shared_ptr<UsbDevice> makeDevice(const std::shared_ptr<UsbContext>& context, const UsbInterfaceInfo& info) {
    for (int64_t i = 0; i < walkLength(*context); ++i) {
        const auto index = static_cast<uint8_t>(i);
        libusb_device* device = context->getDevice(index);
        if (device == nullptr || getUsbDeviceId(device) != info.id) {
            continue;
        }
        libusb_device_descriptor descriptor{};
        if (const int result = libusb_get_device_descriptor(device, &descriptor); result != 0) {
            LOG(WARNING) << "failed to read USB device descriptor: error = " << result;
            continue;
        }
        try {
            return std::make_shared<UsbDeviceLibusb>(device, descriptor, context, info);
        } catch (const std::exception&) {
            LOG(WARNING) << "failed to create usb device at index: " << static_cast<int>(index);
        }
    }
    return nullptr;
}

std::string readSerial(libusb_context* context, libusb_device* device, uint8_t stringIndex) {
    libusb_device_handle* handle = nullptr;
    if (acquireDeviceHandle(context, device, handle) != 0 || handle == nullptr) {
        return "";
    }
    // The high byte 3 asks for a string descriptor, the low byte is its index: index 2 gives
    // 0x302.
    const uint16_t value = 0x300 | stringIndex;
    const std::string serial = readSerialDescriptor([&](uint8_t* buffer, uint16_t length) {
        return libusb_control_transfer(handle, 0x80, 6, value, 0x0409, buffer, length, 1000);
    });
    // The handle may be shared with an open device object; the registry's count keeps it open for
    // that one.
    releaseDeviceHandle(context, device, handle);
    return serial;
}

// The process-wide context, made on first use; with usbEnumeratorMutex held.
std::shared_ptr<UsbContext> sharedUsbContextLocked() {
    if (!sharedUsbContext) {
        sharedUsbContext = std::make_shared<UsbContext>();
    }
    return sharedUsbContext;
}

}  // namespace

std::string readSerialDescriptor(const StringDescriptorRead& read) {
    std::string serial;
    uint8_t length = 0;
    // The first byte of a descriptor is its total length. Two bytes are header, so a length below
    // 3 holds no text.
    if (read(&length, 1) == 1 && length >= 3) {
        std::vector<uint8_t> descriptor(length);
        const int received = read(descriptor.data(), length);
        // Text follows the header as UTF-16, and dropping the zero bytes leaves ASCII: 06 03 41 00
        // 31 00 becomes "A1". A short read ends the loop early, and a negative result skips it.
        for (int i = 2; i < std::min<int>(received, length); ++i) {
            if (descriptor[i] != 0) {
                serial += static_cast<char>(descriptor[i]);
            }
        }
    }
    return serial;
}

void releaseUsbContext() {
    // Declared before the lock and so destroyed after it: if this is the last owner, the context's
    // destructor, which may join the event thread, runs with the mutex free.
    std::shared_ptr<UsbContext> released;
    std::lock_guard lock(usbEnumeratorMutex);
    released.swap(sharedUsbContext);
}

std::string getUsbHubId(std::string path) {
    path = toLowerAscii(std::move(path));
    const std::vector<std::string> parts = split(path, '#');
    if (parts.empty() || (parts[0] != "\\\\?\\usb" && parts[0] != "\\\\?\\hid")) {
        return "";
    }
    if (parts.size() < 3) {
        LOG(ERROR) << "malformed usb device path: " << path;
        return "";
    }
    // The whole third part, unlike the uid, which is only its second piece.
    return parts[2];
}

std::string getUidFromDevicePath(std::string path) {
    // Lower-cased first, because the prefixes are compared in lower case.
    return uidFromThirdPart(toLowerAscii(std::move(path)), '#', {"\\\\?\\usb", "\\\\?\\hid"});
}

std::string getUidFromInstanceId(std::string instanceId) {
    return uidFromThirdPart(toLowerAscii(std::move(instanceId)), '\\', {"usb"});
}

std::vector<UsbInterfaceInfo> getUsbInterfaceInfos(libusb_device* device, const libusb_device_descriptor& descriptor) {
    std::vector<UsbInterfaceInfo> infos;
    const std::string id = getUsbDeviceId(device);
    const UsbDeviceNames names(device);
    std::string hubId;
    // A device without a parent, such as a root hub, keeps an empty hub id.
    if (libusb_device* parent = libusb_get_parent(device)) {
        if (const auto parentPath = UsbDeviceNames(parent).devicePath()) {
            hubId = getUsbHubId(*parentPath);
        }
    }
    for (uint8_t c = 0; c < descriptor.bNumConfigurations; ++c) {
        libusb_config_descriptor* config = nullptr;
        // Takes the configuration's index, not its value. One that cannot be read is skipped and
        // the others are still listed.
        if (const int result = libusb_get_config_descriptor(device, c, &config); result != 0) {
            LOG(WARNING) << "failed to read USB config descriptor: error = " << result;
            continue;
        }
        for (uint8_t p = 0; p < config->bNumInterfaces; ++p) {
            if (config->interface[p].num_altsetting < 1) {
                continue;
            }
            // The first alternate setting stands for the interface. It points into config, so what
            // is needed is copied before config is freed.
            const libusb_interface_descriptor& setting = config->interface[p].altsetting[0];
            if (skipped(setting)) {
                continue;
            }
            // The interface's own number, not its position: interface numbers may leave gaps,
            // and the HID and vendor devices open the interface by this number.
            const uint8_t number = setting.bInterfaceNumber;
            UsbInterfaceInfo info;
            info.id = id;
            info.vid = descriptor.idVendor;
            info.pid = descriptor.idProduct;
            info.mi = number;
            info.hubId = hubId;
            info.usbSpec = descriptor.bcdUSB;
            info.cls = setting.bInterfaceClass;
            // The uid comes from the instance id for HID and from the interface path for other
            // classes. Without such a path, a device with a single interface falls back on its own
            // device path. If none of these gives a uid, the interface is still listed, with an
            // empty one.
            if (setting.bInterfaceClass == LIBUSB_CLASS_HID) {
                if (const auto instanceId = names.interfaceInstanceId(number)) {
                    info.uid = getUidFromInstanceId(*instanceId);
                }
            } else if (const auto interfacePath = names.interfacePath(number)) {
                info.uid = getUidFromDevicePath(*interfacePath);
            } else if (config->bNumInterfaces == 1) {
                if (const auto devicePath = names.devicePath()) {
                    info.uid = getUidFromDevicePath(*devicePath);
                }
            }
            infos.push_back(std::move(info));
        }
        // The skips in the loop above only pass over one interface, so each descriptor that was
        // read gets here.
        libusb_free_config_descriptor(config);
    }
    return infos;
}

std::vector<UsbInterfaceInfo> queryUsbInterfaceInfos() {
    std::lock_guard lock(usbEnumeratorMutex);
    const std::shared_ptr<UsbContext> context = sharedUsbContextLocked();
    // Frees the devices of the previous list. The records returned hold copied values and no
    // device pointers, so they outlast the next refresh.
    context->refreshDeviceList();
    std::vector<UsbInterfaceInfo> infos;
    for (int64_t i = 0; i < walkLength(*context); ++i) {
        libusb_device* device = context->getDevice(static_cast<uint8_t>(i));
        if (device == nullptr) {
            continue;
        }
        libusb_device_descriptor descriptor{};
        if (const int result = libusb_get_device_descriptor(device, &descriptor); result != 0) {
            LOG(WARNING) << "failed to read USB device descriptor: error = " << result;
            continue;
        }
        std::vector<UsbInterfaceInfo> deviceInfos = getUsbInterfaceInfos(device, descriptor);
        infos.insert(infos.end(), deviceInfos.begin(), deviceInfos.end());
    }
    return infos;
}

std::shared_ptr<UsbDevice> createUsbDevice(const UsbInterfaceInfo& info, uint8_t retries) {
    std::lock_guard lock(usbEnumeratorMutex);
    const std::shared_ptr<UsbContext> context = sharedUsbContextLocked();
    // The first attempt uses the list as it stands, and each retry refreshes it after a pause.
    // With retries at 2 that is up to three attempts and one second of pauses, during which the
    // mutex stays held and other enumeration calls wait.
    for (;;) {
        if (auto device = makeDevice(context, info)) {
            return device;
        }
        if (retries == 0) {
            return nullptr;
        }
        --retries;
        LOG(INFO) << "retry to create usb device: " << info.id;
        std::this_thread::sleep_for(kRetryPause);
        context->refreshDeviceList();
    }
}

bool getUsbSerialNumber(UsbInterfaceInfo& info) {
    std::lock_guard lock(usbEnumeratorMutex);
    const std::shared_ptr<UsbContext> context = sharedUsbContextLocked();
    libusb_device* device = nullptr;
    // Stops at the first device with the id. The list is not refreshed here, so a device plugged
    // in since the last refresh is not found.
    for (int64_t i = 0; i < walkLength(*context) && device == nullptr; ++i) {
        libusb_device* candidate = context->getDevice(static_cast<uint8_t>(i));
        if (candidate != nullptr && getUsbDeviceId(candidate) == info.id) {
            device = candidate;
        }
    }
    if (device == nullptr) {
        LOG(WARNING) << "Can not find device to get device serial number";
        return false;
    }
    libusb_device_descriptor descriptor{};
    std::string serial;
    // Index 0 means that the device has no serial string.
    if (libusb_get_device_descriptor(device, &descriptor) == 0 && descriptor.iSerialNumber != 0) {
        serial = readSerial(context->nativeContext(), device, descriptor.iSerialNumber);
    }
    // False is returned only when the device is not found. One whose serial is missing or cannot
    // be read gives true and an empty serial, which overwrites any earlier value.
    info.serial = toLowerAscii(serial);
    return true;
}

}  // namespace libkxsensor::pal
