// The gyroscope's half of the inertial unit's reports: its rate and range lists, a time-stamp
// conversion, then HID reports of any length, each in a buffer of exactly its size. Every report
// of 32 bytes or more makes one frame carrying x, y, z from bytes 12 to 23 and the temperature
// from 28, stamped with the converted ticks at 24; a shorter one makes none.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzInput.hpp"
#include "MotionSensorFakes.hpp"

#include "common/LittleEndian.hpp"
#include "core/sensor/DeviceClock.hpp"
#include "core/sensor/motion/GyroSensor.hpp"
#include "core/stream/Frame.hpp"

namespace {

using namespace libkxsensor;

// What the next frame must hold.
struct Expected {
    std::vector<uint8_t> payload;
    uint64_t timeStamp = 0;
    size_t frames = 0;
};

void checkFrame(void* userData, Frame* frame) {
    auto& expected = *static_cast<Expected*>(userData);
    if (frame->getType() != KX_FRAME_GYRO || frame->getDataSize() < expected.payload.size() ||
        std::memcmp(frame->getData(), expected.payload.data(), expected.payload.size()) != 0 ||
        frame->getTimeStamp() != expected.timeStamp) {
        __builtin_trap();
    }
    ++expected.frames;
    frame->release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    std::vector<std::vector<uint8_t>> replies;
    replies.push_back(input.bytes(input.byte()));
    replies.push_back(input.bytes(input.byte()));
    GyroSensor sensor(std::make_shared<fuzz::QuietHid>(), std::make_shared<fuzz::ReplyingCommand>(std::move(replies)));
    sensor.init();
    for (const auto& profile : sensor.getStreamProfileList()) {
        if (profile->getStreamType() != KX_STREAM_GYRO) {
            __builtin_trap();
        }
    }
    const uint32_t frequency = input.u16();
    const uint32_t offset = input.u16();
    sensor.setTimestampConversion(frequency, offset);
    DeviceClock clock;  // the same conversion, for the stamps the frames must carry
    clock.setConversion(frequency, offset);

    Expected expected;
    sensor.setFrameCallback(checkFrame, &expected);
    sensor.start(std::make_shared<GyroStreamProfile>(1, 1));
    size_t made = 0;
    while (!input.empty()) {
        const std::vector<uint8_t> report = input.bytes(input.byte() % 72);
        const std::unique_ptr<uint8_t[]> exact = fuzz::exactCopy(report);
        if (report.size() >= 32) {
            expected.payload.assign(report.begin() + 12, report.begin() + 24);
            expected.payload.insert(expected.payload.end(), report.begin() + 28, report.begin() + 32);
            expected.timeStamp = clock.toMilliseconds(readU32(report.data() + 24));
            ++made;
        }
        sensor.onData(exact.get(), static_cast<uint32_t>(report.size()));
        if (expected.frames != made) {
            __builtin_trap();
        }
    }
    sensor.stop();
    return 0;
}
