// The command channel, HID device and report buffers a motion sensor target drives its sensor with.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/command/DeviceCommand.hpp"
#include "platform/pal/hid/HidDevice.hpp"

namespace fuzz {

// Answers each structured-data read with the next reply; a reply larger than the caller's
// buffer is a size error, as the protocol reports it.
class ReplyingCommand : public libkxsensor::DeviceCommand {
public:
    explicit ReplyingCommand(std::vector<std::vector<uint8_t>> replies) : replies_(std::move(replies)) {}
    bool setPropertyValue(uint32_t, uint32_t) override { return true; }
    bool getStructuredData(uint32_t, void* data, uint32_t* size) override {
        if (next_ >= replies_.size() || replies_[next_].size() > *size) {
            return false;
        }
        const std::vector<uint8_t>& reply = replies_[next_++];
        if (!reply.empty()) {
            std::memcpy(data, reply.data(), reply.size());
        }
        *size = static_cast<uint32_t>(reply.size());
        return true;
    }

private:
    std::vector<std::vector<uint8_t>> replies_;
    size_t next_ = 0;
};

class QuietHid : public libkxsensor::pal::HidDevice {
public:
    void startCapture(libkxsensor::pal::HidDeviceDataWatcher*) override {}
    void stopCapture(libkxsensor::pal::HidDeviceDataWatcher*) override {}
};

// A copy of the report in a buffer of exactly its size, so that any read outside it is caught
// (new[] of 0 is not null either).
inline std::unique_ptr<uint8_t[]> exactCopy(const std::vector<uint8_t>& report) {
    auto exact = std::make_unique<uint8_t[]>(report.size());
    if (!report.empty()) {
        std::memcpy(exact.get(), report.data(), report.size());
    }
    return exact;
}

}  // namespace fuzz
