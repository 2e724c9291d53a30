// What the inertial unit sends: the rate and range lists an accelerometer reads through its
// command channel, then HID reports of any length. Each reply and report is held in a buffer of
// exactly its size, so any read outside one is caught.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzInput.hpp"

#include "core/command/DeviceCommand.hpp"
#include "core/sensor/motion/AccelSensor.hpp"
#include "core/stream/Frame.hpp"

namespace {

using namespace libkxsensor;

// Answers each structured-data read with the next reply; a reply larger than the caller's
// buffer is a size error, as the protocol reports it.
class ReplyingCommand : public DeviceCommand {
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

class QuietHid : public pal::HidDevice {
public:
    void startCapture(pal::HidDeviceDataWatcher*) override {}
    void stopCapture(pal::HidDeviceDataWatcher*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    std::vector<std::vector<uint8_t>> replies;
    replies.push_back(input.bytes(input.byte()));
    replies.push_back(input.bytes(input.byte()));
    AccelSensor sensor(std::make_shared<QuietHid>(), std::make_shared<ReplyingCommand>(std::move(replies)));
    sensor.init();
    for (const auto& profile : sensor.getStreamProfileList()) {
        if (profile->getStreamType() != KX_STREAM_ACCEL) {
            __builtin_trap();
        }
    }
    sensor.setFrameCallback([](void*, Frame* frame) { frame->release(); }, nullptr);
    sensor.start(std::make_shared<AccelStreamProfile>(1, 1));
    while (!input.empty()) {
        const std::vector<uint8_t> report = input.bytes(input.byte() % 72);
        auto exact = std::make_unique<uint8_t[]>(report.size());  // new[] of 0 is not null either
        if (!report.empty()) {
            std::memcpy(exact.get(), report.data(), report.size());
        }
        sensor.onData(exact.get(), static_cast<uint32_t>(report.size()));
    }
    sensor.stop();
    return 0;
}
