#pragma once

// A vendor-device double that keeps every bulk packet.

#include <cstdint>
#include <vector>

#include "platform/pal/usbvendor/VendorDevice.hpp"

namespace kxtest {

// A vendor-interface device that keeps every bulk packet and answers each with `result`; its
// control transfers fail.
class CapturingVendorDevice : public libkxsensor::pal::VendorDevice {
public:
    bool open() override { return true; }
    bool close() override { return true; }
    bool sendControlData(const std::vector<uint8_t>&) override { return false; }
    bool receiveControlData(std::vector<uint8_t>&) override { return false; }
    bool sendBulkData(const std::vector<uint8_t>& data) override {
        packets.push_back(data);
        return result;
    }

    std::vector<std::vector<uint8_t>> packets;
    bool result = true;
};

}  // namespace kxtest
