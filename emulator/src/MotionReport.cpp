// Encoding and decoding the inertial unit's HID reports, and the samples they carry.
#include "kxemu/MotionReport.hpp"

#include <cstring>

namespace kxemu {

namespace {
constexpr size_t kAccelOffset = 0;
constexpr size_t kGyroOffset = 12;
constexpr size_t kTicksOffset = 24;
constexpr size_t kTemperatureOffset = 28;
}  // namespace

std::vector<uint8_t> encodeMotionReport(const MotionSample& sample) {
    std::vector<uint8_t> report(kMotionReportLength, 0);
    std::memcpy(report.data() + kAccelOffset, sample.accel, sizeof sample.accel);
    std::memcpy(report.data() + kGyroOffset, sample.gyro, sizeof sample.gyro);
    std::memcpy(report.data() + kTicksOffset, &sample.ticks, sizeof sample.ticks);
    std::memcpy(report.data() + kTemperatureOffset, &sample.temperature, sizeof sample.temperature);
    return report;
}

MotionSample decodeMotionReport(const uint8_t* report) {
    MotionSample sample;
    std::memcpy(sample.accel, report + kAccelOffset, sizeof sample.accel);
    std::memcpy(sample.gyro, report + kGyroOffset, sizeof sample.gyro);
    std::memcpy(&sample.ticks, report + kTicksOffset, sizeof sample.ticks);
    std::memcpy(&sample.temperature, report + kTemperatureOffset, sizeof sample.temperature);
    return sample;
}

MotionSample motionSample(uint32_t index, const MotionReportSettings& settings) {
    const float phase = static_cast<float>(index % 1000) / 1000.0f;
    MotionSample sample;
    sample.accel[0] = phase;
    sample.accel[1] = 9.80665f;
    sample.accel[2] = -phase;
    sample.gyro[0] = 0.5f * phase;
    sample.gyro[1] = -0.5f * phase;
    sample.gyro[2] = 0.25f;
    sample.ticks = static_cast<uint32_t>(static_cast<double>(index) * settings.tickFrequency / settings.rateHz);
    sample.temperature = 36.5f;
    return sample;
}

}  // namespace kxemu
