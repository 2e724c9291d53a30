// A libusb device object: its configuration's interfaces and descriptors, and opening one.
#include "platform/libusb/UsbDeviceLibusb.hpp"

#include <cstring>
#include <stdexcept>
#include <thread>

#include <glog/logging.h>

#include "platform/libusb/ContextLibusb.hpp"
#include "platform/libusb/DeviceHandleRegistry.hpp"
#include "platform/libusb/HandleLibusb.hpp"
#include "platform/libusb/UsbInterfaceLibusb.hpp"
#include "platform/libusb/UsbMessengerLibusb.hpp"
#include "platform/libusb/UsbStatus.hpp"

namespace libkxsensor::pal {

namespace {

constexpr uint8_t kVideoControl = 1;
constexpr uint8_t kVideoStreaming = 2;

UsbDescriptor descriptorOf(const uint8_t* bytes, size_t size) {
    return UsbDescriptor{bytes[0], bytes[1], std::vector<uint8_t>(bytes, bytes + size)};
}

}  // namespace

void appendPackedDescriptors(const uint8_t* bytes, int length, std::vector<UsbDescriptor>& descriptors) {
    int offset = 0;
    while (offset + 2 <= length) {
        const uint8_t descriptorLength = bytes[offset];
        if (descriptorLength < 2 || descriptorLength > length - offset) {
            return;
        }
        descriptors.push_back(descriptorOf(bytes + offset, descriptorLength));
        offset += descriptorLength;
    }
}

UsbDeviceLibusb::UsbDeviceLibusb(libusb_device* device, const libusb_device_descriptor& descriptor,
                                 std::shared_ptr<UsbContext> context, const UsbInterfaceInfo& info)
    : device_(device), descriptor_(descriptor), info_(info), context_(std::move(context)) {
    uint8_t raw[LIBUSB_DT_DEVICE_SIZE];
    static_assert(sizeof descriptor_ == LIBUSB_DT_DEVICE_SIZE);
    std::memcpy(raw, &descriptor_, sizeof raw);
    descriptors_.push_back(descriptorOf(raw, sizeof raw));
    for (uint8_t index = 0; index < descriptor_.bNumConfigurations; ++index) {
        readConfiguration(index);
    }
    const int result = acquireDeviceHandle(context_->nativeContext(), device_, handle_);
    if (result != 0) {
        const std::string text =
            std::string("failed to open usb device  : ") + " error: " + usbStatusName(libusbErrorToUsbStatus(result));
        LOG(ERROR) << text;
        throw std::runtime_error(text);
    }
}

UsbDeviceLibusb::~UsbDeviceLibusb() {
    if (context_->onEventThread()) {
        // Inside libusb's event handling a handle cannot be closed: another thread lets it go,
        // holding the context until then.
        std::thread([context = context_, device = device_, handle = handle_] {
            releaseDeviceHandle(context->nativeContext(), device, handle);
        }).detach();
        return;
    }
    releaseDeviceHandle(context_->nativeContext(), device_, handle_);
}

void UsbDeviceLibusb::readConfiguration(uint8_t index) {
    libusb_config_descriptor* config = nullptr;
    const int result = libusb_get_config_descriptor(device_, index, &config);
    if (result != 0) {
        LOG(WARNING) << "failed to read USB config descriptor: error = " << result;
        return;
    }
    std::shared_ptr<UsbInterfaceLibusb> videoControl;
    for (uint8_t i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface& interface = config->interface[i];
        auto object = std::make_shared<UsbInterfaceLibusb>(interface);
        interfaces_.push_back(object);
        if (interface.num_altsetting > 0 && interface.altsetting[0].bInterfaceClass == LIBUSB_CLASS_VIDEO) {
            if (interface.altsetting[0].bInterfaceSubClass == kVideoControl) {
                videoControl = object;
            } else if (interface.altsetting[0].bInterfaceSubClass == kVideoStreaming && videoControl) {
                videoControl->addAssociatedInterface(object);
            }
        }
        for (int a = 0; a < interface.num_altsetting; ++a) {
            const libusb_interface_descriptor& setting = interface.altsetting[a];
            const uint8_t wire[] = {
                setting.bLength,       setting.bDescriptorType, setting.bInterfaceNumber,   setting.bAlternateSetting,
                setting.bNumEndpoints, setting.bInterfaceClass, setting.bInterfaceSubClass, setting.bInterfaceProtocol,
                setting.iInterface};
            descriptors_.push_back(descriptorOf(wire, sizeof wire));
            appendPackedDescriptors(setting.extra, setting.extra_length, descriptors_);
        }
    }
    libusb_free_config_descriptor(config);
}

std::vector<std::shared_ptr<UsbInterface>> UsbDeviceLibusb::getInterfaces() const {
    return {interfaces_.begin(), interfaces_.end()};
}

std::shared_ptr<UsbInterface> UsbDeviceLibusb::getInterface(uint8_t number) const { return findInterface(number); }

std::shared_ptr<UsbInterfaceLibusb> UsbDeviceLibusb::findInterface(uint8_t number) const {
    for (const auto& interface : interfaces_) {
        if (interface->getNumber() == number) {
            return interface;
        }
    }
    return nullptr;
}

std::shared_ptr<HandleLibusb> UsbDeviceLibusb::getHandle(uint8_t interfaceNumber) {
    try {
        auto interface = findInterface(interfaceNumber);
        if (!interface) {
            return nullptr;
        }
        return std::make_shared<HandleLibusb>(context_, handle_, interface);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<UsbMessenger> UsbDeviceLibusb::open(uint8_t interfaceNumber) {
    auto handle = getHandle(interfaceNumber);
    if (!handle) {
        return nullptr;
    }
    return std::make_shared<UsbMessengerLibusb>(shared_from_this(), std::move(handle));
}

}  // namespace libkxsensor::pal
