#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/device/DeviceInfo.hpp"
#include "kxemu/BulkFileReceiver.hpp"
#include "kxtest/EmulatedUvcCamera.hpp"
#include "platform/pal/KxPal.hpp"

namespace kxtest {

// The platform of one emulated camera without the USB test bed: its UVC interfaces are the real
// UVC devices of the Windows stand-in, its vendor interfaces reach the camera's protocol engine
// and bulk receiver directly. It lists no HID interface and watches nothing.
class EmulatedPlatform : public libkxsensor::pal::KxPal {
public:
    explicit EmulatedPlatform(kxemu::CameraDescription camera, std::shared_ptr<kxemu::ProtocolEngine> engine = nullptr);

    // The camera as the family matchers make it of the platform's lists.
    std::shared_ptr<libkxsensor::DeviceInfo> matchedCamera();

    const std::shared_ptr<kxemu::ProtocolEngine>& engine() const { return camera_.engine(); }
    const std::shared_ptr<kxemu::BulkFileReceiver>& bulkReceiver() const { return bulkReceiver_; }
    std::shared_ptr<kxemu::UvcFunctionDevice> function(uint8_t mi, size_t device = 0) const {
        return camera_.function(mi, device);
    }
    // How often each UVC interface (by interface number and USB device) was opened, in order.
    std::vector<std::pair<size_t, uint8_t>> uvcOpens() const;
    // Vendor interfaces of these USB devices open to an empty result, or raise.
    void hideVendorInterface(size_t device);
    void failVendorInterface(size_t device);
    // The UVC interface fails to open.
    void failUvcInterface(uint8_t mi, size_t device = 0);

    std::shared_ptr<libkxsensor::pal::UvcDevice> createUvcDevice(libkxsensor::pal::UvcDeviceInfo info) override;
    std::vector<libkxsensor::pal::UvcDeviceInfo> queryUvcDeviceInfo() override;
    std::shared_ptr<libkxsensor::pal::HidDevice> createHidDevice(libkxsensor::pal::HidDeviceInfo) override {
        return nullptr;
    }
    std::vector<libkxsensor::pal::HidDeviceInfo> queryHidDeviceInfo() override { return {}; }
    std::vector<libkxsensor::pal::UsbDeviceInfo> queryUsbDeviceInfo() override;
    std::shared_ptr<libkxsensor::pal::VendorDevice> createUsbDevice(libkxsensor::pal::UsbDeviceInfo info) override;
    std::shared_ptr<libkxsensor::pal::TimeService> createTimeService() override { return nullptr; }
    std::shared_ptr<libkxsensor::pal::PalDeviceWatcher> createDeviceWatcher() override { return nullptr; }
    std::string queryUsbDescriptors(uint16_t, uint16_t, const std::string&, std::string&) override { return {}; }

private:
    EmulatedUvcCamera camera_;
    std::shared_ptr<kxemu::BulkFileReceiver> bulkReceiver_;
    mutable std::mutex mutex_;
    std::vector<std::pair<size_t, uint8_t>> uvcOpens_;
    std::set<size_t> hiddenVendors_;
    std::set<size_t> failingVendors_;
    std::set<std::pair<size_t, uint8_t>> failingUvc_;
};

}  // namespace kxtest
