// The command channel and HID device a motion sensor target drives its sensor with.
#pragma once

#include <cstdint>
#include <cstring>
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

}  // namespace fuzz
