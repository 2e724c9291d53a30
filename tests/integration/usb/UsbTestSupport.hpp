#pragma once

// What the USB backend's tests share: the umockdev bed fixture and a scripted vendor endpoint.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kxemu/UsbTestBed.hpp"
#include "kxemu/VendorControlEndpoint.hpp"
#include "kxtest/Eventually.hpp"
#include "platform/libusb/UsbInterfaceInfo.hpp"

namespace libkxsensor::pal {
class UsbContext;
}

namespace kxtest {

// Each test runs in its own process: the bed comes before the first libusb context, and every
// context has ended before the bed goes.
class UsbBedTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The records of one device of the camera, in listing order.
    static std::vector<libkxsensor::pal::UsbInterfaceInfo> interfacesOf(const kxemu::EmulatedUsbDevice& device);

    // The first record of the device with that interface class.
    static libkxsensor::pal::UsbInterfaceInfo recordOf(const kxemu::EmulatedUsbDevice& device, uint32_t cls);
    static std::shared_ptr<libkxsensor::pal::UsbContext> currentContext();
    // The device's entry in the current context's list.
    static libusb_device* findDevice(const std::string& id);

    std::unique_ptr<kxemu::UsbTestBed> bed_;
};

// Records every request; answers each IN with the next queued reply (empty when none is left).
class ScriptedVendorEndpoint : public kxemu::VendorControlEndpoint {
public:
    bool controlOut(const uint8_t* data, size_t length) override;
    bool controlIn(uint8_t* data, size_t capacity, size_t& length) override;

    void queueReply(std::vector<uint8_t> reply);
    std::vector<std::vector<uint8_t>> requests() const;
    // Every later transfer stalls.
    void stallAll();

private:
    mutable std::mutex mutex_;
    std::vector<std::vector<uint8_t>> requests_;
    std::deque<std::vector<uint8_t>> replies_;
    bool stall_ = false;
};

}  // namespace kxtest
