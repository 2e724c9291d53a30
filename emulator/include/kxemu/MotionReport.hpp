#pragma once

// The inertial unit's report: one 32-byte interrupt transfer, little-endian.
//   0, 4, 8    float  accelerometer x, y, z
//   12, 16, 20 float  gyroscope x, y, z
//   24         uint32 device clock ticks
//   28         float  temperature

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kxemu {

inline constexpr size_t kMotionReportLength = 32;

struct MotionSample {
    float accel[3] = {0, 0, 0};
    float gyro[3] = {0, 0, 0};
    uint32_t ticks = 0;
    float temperature = 0;
};

struct MotionReportSettings {
    double rateHz = 1000;
    uint32_t tickFrequency = 1'000'000;  // device clock ticks per second
};

std::vector<uint8_t> encodeMotionReport(const MotionSample& sample);
MotionSample decodeMotionReport(const uint8_t* report);

// The n-th sample of the emulated unit's stream: a known pattern with the clock at n / rate.
MotionSample motionSample(uint32_t index, const MotionReportSettings& settings);

}  // namespace kxemu
