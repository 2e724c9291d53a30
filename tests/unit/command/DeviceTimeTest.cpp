// Device time synchronisation and reads over both transports.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EmulatedCamera.hpp"
#include "core/command/DeviceTimeBase.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

using kxemu::ProtocolFault;
using kxtest::Via;

// Checks syncDeviceTime and getDeviceTime by reading back the exchanges that the emulated camera's
// engine recorded, over both transports. A sync is expected to make seven exchanges, five equal
// writes, one write of the computed round trip and one read, while a time read makes six. Scripted
// faults placed before a call show where each sequence stops and what the caller gets then: zero
// for a refusal, an exception for a device error.
constexpr uint16_t kSetStructuredData = 4;
constexpr uint16_t kGetStructuredData = 3;
const char* const kNotSupported = "calc Round Tirp Time failed! Your device doesn't support it yet!";

// Assembles eight bytes with the lowest first: 10 27 followed by six zero bytes gives 0x2710, that
// is 10000. The at() call throws when the payload is too short, so a truncated record fails the
// test instead of reading past the end.
uint64_t u64At(const std::vector<uint8_t>& bytes, size_t offset) {
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i) {
        value |= static_cast<uint64_t>(bytes.at(offset + i)) << (8 * i);
    }
    return value;
}

class DeviceTime : public testing::TestWithParam<Via> {
protected:
    kxtest::EmulatedCamera camera{GetParam()};
    // Binds to the object owned by camera, so camera has to stay declared before it; members are
    // initialised in declaration order.
    VendorUsbHostProtocol& protocol = *camera.protocol;
};

TEST_P(DeviceTime, SyncWritesFiveTimesThenTheComputedRoundTripThenReadsBack) {
    const uint64_t rtt = protocol.syncDeviceTime();
    EXPECT_GE(rtt, 1u);  // a round trip under 1 ms still counts as synchronised

    const auto e = camera.engine->exchanges();
    ASSERT_EQ(e.size(), 7u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(e[i].opcode, kSetStructuredData);
        // The size is 4 bytes of id plus 16 of record, which puts the timestamp at offset 4 and
        // the round trip at offset 12 in the checks below.
        ASSERT_EQ(e[i].payload.size(), 20u);  // id and the 16-byte record
    }
    for (size_t i = 0; i < 5; ++i) {  // the same record {t0, 0} each time
        EXPECT_EQ(u64At(e[i].payload, 4), u64At(e[0].payload, 4)) << i;
        EXPECT_EQ(u64At(e[i].payload, 12), 0u) << i;
    }
    const uint64_t written = u64At(e[5].payload, 12);
    // Zero is the result of a failed sync, so a computed round trip of 0 ms is returned as 1 while
    // the camera still receives 0. A written 12 would be returned as 12.
    EXPECT_EQ(std::max<uint64_t>(written, 1), rtt);  // the computed value goes to the camera
    EXPECT_GE(u64At(e[5].payload, 4), u64At(e[0].payload, 4));
    EXPECT_EQ(e[6].opcode, kGetStructuredData);
}

TEST_P(DeviceTime, SyncMeasuresTheAddedDelayAndSetsTheDeviceClock) {
    camera.engine->setExchangeDelay(std::chrono::milliseconds(10));
    const uint64_t rtt = protocol.syncDeviceTime();
    EXPECT_GE(rtt, 10u);
    const auto e = camera.engine->exchanges();
    ASSERT_EQ(e.size(), 7u);
    // With at least 10 ms measured, the lower limit of 1 plays no part, so the written and the
    // returned value must be identical.
    EXPECT_EQ(u64At(e[5].payload, 12), rtt);
    // The device clock now counts on the protocol's time scale.
    const auto reading = camera.engine->deviceTime();
    EXPECT_EQ(reading.rtt, rtt);
    // Both times are made signed before subtracting, because the device clock may be slightly
    // behind the host and an unsigned difference would then wrap to a huge number.
    const auto host = static_cast<int64_t>(protocolTimeMs());
    EXPECT_LT(std::abs(static_cast<int64_t>(reading.tsp) - host), 1000);
}

TEST_P(DeviceTime, SyncStopsAtTheFirstWriteTheDeviceDoesNotTake) {
    // Error code 5 makes the write return false without raising, unlike 0x8000 further down, so
    // the sync ends with 0 after a single exchange.
    camera.engine->script(ProtocolFault{.opcode = kSetStructuredData, .errorCode = 5, .errorText = "no clock"});
    kxtest::LogCapture log;
    EXPECT_EQ(protocol.syncDeviceTime(), 0u);
    EXPECT_EQ(camera.engine->exchanges().size(), 1u);
    EXPECT_EQ(log.find(kNotSupported, google::GLOG_ERROR).size(), 1u);
}

TEST_P(DeviceTime, SyncWhoseReadBackIsNotTakenReportsNoRoundTrip) {
    camera.engine->script(ProtocolFault{.opcode = kGetStructuredData, .errorCode = 5, .errorText = "no clock"});
    kxtest::LogCapture log;
    EXPECT_EQ(protocol.syncDeviceTime(), 0u);
    // All six writes were taken and only the seventh exchange failed, yet the result is still 0.
    EXPECT_EQ(camera.engine->exchanges().size(), 7u);
    EXPECT_TRUE(log.contains("update TimeStamp failed! Your device doesn't support it yet!"));
}

TEST_P(DeviceTime, SyncFailureRaisesAndReleasesTheProtocol) {
    camera.engine->script(ProtocolFault{.opcode = kSetStructuredData, .errorCode = 0x8000, .errorText = "broken"});
    EXPECT_EQ(kxtest::outcomeOf([&] { return protocol.syncDeviceTime() != 0; }).error,
              "Request failed, device response with error, errorCode: 32768, msg: broken");
    // The scripted fault was used up by the first sync, so this one runs through, provided the
    // exception did not leave the protocol locked.
    EXPECT_GE(protocol.syncDeviceTime(), 1u);
}

TEST_P(DeviceTime, GetDeviceTimeReadsSixTimesAndReturnsTheLast) {
    protocol.syncDeviceTime();
    // Drops the exchanges of the sync, so that the six reads sit at indexes 0 to 5.
    camera.engine->clearLog();
    kxtest::LogCapture log;
    const DeviceTimeRecord record = protocol.getDeviceTime();
    const auto e = camera.engine->exchanges();
    ASSERT_EQ(e.size(), 6u);
    const std::vector<uint8_t>& last = e[5].reply;
    const size_t data = last.size() - 16;  // the record ends the reply
    EXPECT_EQ(record.tsp, u64At(last, data));
    EXPECT_EQ(record.rtt, u64At(last, data + 8));
    EXPECT_GT(record.tsp, 0u);
    EXPECT_TRUE(
        log.contains("get TimeStamp: tsp=" + std::to_string(record.tsp) + ", rtt=" + std::to_string(record.rtt)));
}

TEST_P(DeviceTime, GetDeviceTimeOfADeviceWithoutClockIsZero) {
    // This entry sets no error and covers two reads, which pushes the failing entry to the third.
    // The record must come back as zeros although two reads had already succeeded.
    camera.engine->script(ProtocolFault{.opcode = kGetStructuredData, .times = 2});
    camera.engine->script(ProtocolFault{.opcode = kGetStructuredData, .errorCode = 5, .errorText = "no clock"});
    kxtest::LogCapture log;
    const DeviceTimeRecord record = protocol.getDeviceTime();
    EXPECT_EQ(record.tsp, 0u);
    EXPECT_EQ(record.rtt, 0u);
    EXPECT_EQ(camera.engine->exchanges().size(), 3u);
    EXPECT_TRUE(log.contains(kNotSupported));
}

INSTANTIATE_TEST_SUITE_P(BothTransports, DeviceTime, testing::Values(Via::ExtensionUnit, Via::ControlTransfer),
                         [](const testing::TestParamInfo<Via>& info) { return kxtest::viaName(info.param); });

}  // namespace
}  // namespace libkxsensor
