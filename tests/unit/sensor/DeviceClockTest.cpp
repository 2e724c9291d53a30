// Device ticks to milliseconds, across counter wraps and a zero frequency.
#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "core/sensor/DeviceClock.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

// Device ticks to milliseconds.
struct ClockCase {
    uint32_t frequency;
    uint32_t offset;
    std::vector<uint32_t> ticks;
    std::vector<uint64_t> milliseconds;
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.frequency << " Hz + " << c.offset; }

class DeviceClockTest : public testing::TestWithParam<ClockCase> {};

TEST_P(DeviceClockTest, ConvertsAndKeepsRunningForward) {
    DeviceClock clock;
    clock.setConversion(GetParam().frequency, GetParam().offset);
    std::vector<uint64_t> converted;
    for (uint32_t ticks : GetParam().ticks) {
        converted.push_back(clock.toMilliseconds(ticks));
    }
    EXPECT_EQ(converted, GetParam().milliseconds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceClockTest,
    testing::Values(ClockCase{1000, 0, {500}, {500}}, ClockCase{2000, 0, {500}, {250}},
                    ClockCase{2000, 7, {500}, {257}},
                    // 0 is ignored: the default conversion stays.
                    ClockCase{0, 9, {500}, {500}},
                    // Large tick counts do not overflow: 50 MHz for 80 s.
                    ClockCase{50'000'000, 0, {4'000'000'000u}, {80'000}},
                    // A wrap of the 32-bit counter runs on; a small step back does not wrap.
                    ClockCase{1000, 0, {0xFFFFFF00u, 0x100u, 0x80u}, {0xFFFFFF00ull, 0x100000100ull, 0x100000080ull}},
                    ClockCase{50'000'000,
                              0,
                              {0xFFFFFFFFu, 50'000'000u},
                              {0xFFFFFFFFull / 50'000, (0x100000000ull + 50'000'000) / 50'000}}));

TEST(DeviceClockTest, ZeroFrequencyIsLoggedAndIgnored) {
    DeviceClock clock;
    clock.setConversion(2000, 0);
    kxtest::LogCapture log;
    clock.setConversion(0, 5);
    EXPECT_EQ(log.find("Timestamp conversion with clock frequency 0 ignored", google::GLOG_WARNING).size(), 1u);
    EXPECT_EQ(clock.toMilliseconds(500), 250u);
}

}  // namespace
}  // namespace libkxsensor
