// The emulated camera's platform: its interface lists, devices, and scripted interface failures.
#include "kxtest/EmulatedPlatform.hpp"

#include <stdexcept>

#include "core/device/CameraMatching.hpp"
#include "kxemu/VendorControlPort.hpp"
#include "kxtest/EmulatedVendorDevice.hpp"
#include "platform/win/UsbTopology.hpp"

namespace kxtest {

namespace {

using libkxsensor::pal::UsbDeviceInfo;
using libkxsensor::pal::UvcDeviceInfo;

std::string vendorId(size_t device) { return "emulated-vendor-" + std::to_string(device); }

}  // namespace

EmulatedPlatform::EmulatedPlatform(kxemu::CameraDescription camera, std::shared_ptr<kxemu::ProtocolEngine> engine)
    : camera_(std::move(camera), std::move(engine)),
      bulkReceiver_(std::make_shared<kxemu::BulkFileReceiver>(camera_.engine())) {}

std::shared_ptr<libkxsensor::DeviceInfo> EmulatedPlatform::matchedCamera() {
    const libkxsensor::pal::KxPalDeviceInfoGroup group{queryUvcDeviceInfo(), queryUsbDeviceInfo(), {}};
    const libkxsensor::DeviceInfoList cameras = libkxsensor::allCameras(libkxsensor::matchEveryFamily(group));
    if (cameras.size() != 1) {
        throw std::logic_error("the emulated camera is matched as " + std::to_string(cameras.size()) + " cameras");
    }
    return cameras.front();
}

std::vector<UvcDeviceInfo> EmulatedPlatform::queryUvcDeviceInfo() {
    std::vector<UvcDeviceInfo> records;
    const auto& devices = camera_.description().devices;
    for (size_t device = 0; device < devices.size(); ++device) {
        for (const kxemu::UvcFunction& function : devices[device].uvc) {
            UvcDeviceInfo record = camera_.info(function.mi, device);
            libkxsensor::pal::getUsbDescriptors(record.vid, record.pid, record.uid, record.hubId, record.usbSpec,
                                                record.serial);
            records.push_back(std::move(record));
        }
    }
    return records;
}

std::vector<UsbDeviceInfo> EmulatedPlatform::queryUsbDeviceInfo() {
    // A vendor record carries the uid, serial and hub of its USB device's UVC records, if any.
    const std::vector<UvcDeviceInfo> uvc = queryUvcDeviceInfo();
    std::vector<UsbDeviceInfo> records;
    const auto& devices = camera_.description().devices;
    size_t firstUvc = 0;
    for (size_t device = 0; device < devices.size(); ++device) {
        const kxemu::UsbDeviceDescription& description = devices[device];
        if (description.vendor) {
            UsbDeviceInfo record{.id = vendorId(device),
                                 .vid = description.vid,
                                 .pid = description.pid,
                                 .mi = description.vendor->mi,
                                 .path = vendorId(device),
                                 .serial = description.serial};
            // A boot loader's lone vendor interface has no sibling to take them from.
            if (!description.uvc.empty()) {
                const UvcDeviceInfo& sibling = uvc.at(firstUvc);
                record.uid = sibling.uid;
                record.serial = sibling.serial;
                record.hubId = sibling.hubId;
                record.usbSpec = sibling.usbSpec;
            }
            records.push_back(std::move(record));
        }
        firstUvc += description.uvc.size();
    }
    return records;
}

std::shared_ptr<libkxsensor::pal::UvcDevice> EmulatedPlatform::createUvcDevice(UvcDeviceInfo info) {
    const auto& devices = camera_.description().devices;
    for (size_t device = 0; device < devices.size(); ++device) {
        for (const kxemu::UvcFunction& function : devices[device].uvc) {
            if (kxemu::uvcSourceLink(devices[device], function.mi) != info.path) {
                continue;
            }
            std::lock_guard lock(mutex_);
            uvcOpens_.emplace_back(device, function.mi);
            if (failingUvc_.count({device, function.mi}) != 0) {
                throw std::runtime_error("failed to open the UVC interface");
            }
            return camera_.open(function.mi, device);
        }
    }
    throw std::invalid_argument("no UVC interface at " + info.path);
}

std::shared_ptr<libkxsensor::pal::VendorDevice> EmulatedPlatform::createUsbDevice(UsbDeviceInfo info) {
    const auto& devices = camera_.description().devices;
    for (size_t device = 0; device < devices.size(); ++device) {
        if (info.id != vendorId(device)) {
            continue;
        }
        std::lock_guard lock(mutex_);
        if (failingVendors_.count(device) != 0) {
            throw std::runtime_error("failed to open usb");
        }
        if (hiddenVendors_.count(device) != 0) {
            return nullptr;
        }
        return std::make_shared<EmulatedVendorDevice>(std::make_shared<kxemu::VendorControlPort>(camera_.engine()),
                                                      bulkReceiver_);
    }
    return nullptr;
}

std::vector<std::pair<size_t, uint8_t>> EmulatedPlatform::uvcOpens() const {
    std::lock_guard lock(mutex_);
    return uvcOpens_;
}

void EmulatedPlatform::hideVendorInterface(size_t device) {
    std::lock_guard lock(mutex_);
    hiddenVendors_.insert(device);
}

void EmulatedPlatform::failVendorInterface(size_t device) {
    std::lock_guard lock(mutex_);
    failingVendors_.insert(device);
}

void EmulatedPlatform::failUvcInterface(uint8_t mi, size_t device) {
    std::lock_guard lock(mutex_);
    failingUvc_.insert({device, mi});
}

}  // namespace kxtest
