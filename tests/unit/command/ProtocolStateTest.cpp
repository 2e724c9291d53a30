// What protocol objects share: the time base and the request ids.
#include <gtest/gtest.h>

#include "EmulatedCamera.hpp"
#include "core/command/DeviceTimeBase.hpp"

namespace libkxsensor {
namespace {

// Each test runs in a process of its own, so no protocol object exists before it starts.
TEST(ProtocolState, FirstProtocolObjectSetsTheTimeBaseOnce) {
    EXPECT_EQ(deviceTimeBase(), 0);
    const int64_t before = hostTimeMs();
    kxtest::EmulatedCamera first(kxtest::Via::ControlTransfer);
    const int64_t base = deviceTimeBase();
    EXPECT_EQ(base % 1000000, 0);
    EXPECT_LE(base, before);
    EXPECT_GT(base, before - 1000000);
    kxtest::EmulatedCamera second(kxtest::Via::ExtensionUnit);
    EXPECT_EQ(deviceTimeBase(), base);
}

TEST(ProtocolState, RequestIdsAreSharedByAllProtocolObjects) {
    kxtest::EmulatedCamera a(kxtest::Via::ControlTransfer);
    kxtest::EmulatedCamera b(kxtest::Via::ExtensionUnit);
    ASSERT_TRUE(kxtest::getFloodLevel(*a.protocol).result);
    ASSERT_TRUE(kxtest::getFloodLevel(*b.protocol).result);
    ASSERT_TRUE(kxtest::getFloodLevel(*a.protocol).result);
    const auto fromA = a.engine->exchanges();
    const auto fromB = b.engine->exchanges();
    ASSERT_EQ(fromA.size(), 2u);
    ASSERT_EQ(fromB.size(), 1u);
    EXPECT_EQ(fromB[0].requestId, static_cast<uint16_t>(fromA[0].requestId + 1));
    EXPECT_EQ(fromA[1].requestId, static_cast<uint16_t>(fromA[0].requestId + 2));
}

TEST(ProtocolState, NoTransferIsPendingAfterConstruction) {
    kxtest::EmulatedCamera camera(kxtest::Via::ControlTransfer);
    const HpStatus status = camera.protocol->checkTransferBusy();
    EXPECT_EQ(status.statusCode, 0u);
    EXPECT_EQ(status.respErrorCode, 0u);
    EXPECT_EQ(status.msg, "");
    EXPECT_FALSE(camera.protocol->upgradeFirmware(
        nullptr, 0, [](KXDataTranState, uint8_t) {}, false));
}

}  // namespace
}  // namespace libkxsensor
