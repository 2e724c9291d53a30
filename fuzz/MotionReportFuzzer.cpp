// What the inertial unit sends: the rate and range lists an accelerometer reads through its
// command channel, then HID reports of any length. Each reply and report is held in a buffer of
// exactly its size, so any read outside one is caught.

#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzInput.hpp"
#include "MotionSensorFakes.hpp"

#include "core/sensor/motion/AccelSensor.hpp"
#include "core/stream/Frame.hpp"

using namespace libkxsensor;
using fuzz::QuietHid;
using fuzz::ReplyingCommand;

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
        const std::unique_ptr<uint8_t[]> exact = fuzz::exactCopy(report);
        sensor.onData(exact.get(), static_cast<uint32_t>(report.size()));
    }
    sensor.stop();
    return 0;
}
