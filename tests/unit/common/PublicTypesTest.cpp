#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavrix/KXTypes.h>

#include "PublicRecordsLayout.h"
#include "core/command/IHostProtocol.hpp"
#include "core/device/IDevice.hpp"

namespace libkxsensor {
namespace {

TEST(PublicRecords, HaveTheSameLayoutInCAndCpp) {
    std::map<std::string, size_t> inCpp;
#define KX_FACT(expression) inCpp[#expression] = expression;
#include "PublicRecordsLayout.inc"
#undef KX_FACT
    size_t compared = 0;
    for (const KxLayoutFact* fact = kxPublicLayoutInC(); fact->name != nullptr; ++fact, ++compared) {
        EXPECT_EQ(inCpp.at(fact->name), fact->value) << fact->name;
    }
    EXPECT_EQ(compared, inCpp.size());
}

// Callers and cameras hand over codes the enumerators do not name: a C caller's -1, a
// severity of 9, a camera's own upgrade or transfer status. Each must be a value of its type;
// the undefined-behaviour sanitizer checks every load of one.
const int32_t kForeignCodes[] = {-1, 9, 17, 0x1234, INT32_MIN, INT32_MAX};

template <typename Enum>
void passesThrough() {
    for (const int32_t code : kForeignCodes) {
        volatile int32_t raw = code;  // not folded away: the value is loaded as the type below
        std::vector<Enum> stored{static_cast<Enum>(raw)};
        Enum received{};
        const std::function<void(Enum)> callback = [&](Enum value) { received = value; };
        callback(stored.front());
        EXPECT_EQ(static_cast<int32_t>(received), code);
    }
}

TEST(PublicEnums, HoldEveryThirtyTwoBitCode) {
    passesThrough<kx_format>();
    passesThrough<kx_sensor_type>();
    passesThrough<kx_stream_type>();
    passesThrough<kx_frame_type>();
    passesThrough<kx_log_severity>();
    passesThrough<kx_status>();
    passesThrough<kx_exception_type>();
    passesThrough<KXPropertyType>();
    passesThrough<KXGlobalUnifiedProperty>();
    passesThrough<KXDataTranState>();
    passesThrough<KXUpgradeState>();
    passesThrough<KXFileTranState>();
    passesThrough<KXConvertFormat>();
}

TEST(PublicEnums, TravelThroughTheProgressCallbacks) {
    std::vector<int32_t> states;
    const TransferProgressCallback transfer = [&](KXDataTranState state, uint8_t) { states.push_back(state); };
    const UpgradeCallback upgrade = [&](KXUpgradeState state, const char*, uint8_t) { states.push_back(state); };
    const FileTransferCallback file = [&](KXFileTranState state, const char*, uint8_t) { states.push_back(state); };
    std::vector<int32_t> expected;
    for (const int32_t code : kForeignCodes) {
        volatile int32_t raw = code;
        transfer(static_cast<KXDataTranState>(raw), 0);
        upgrade(static_cast<KXUpgradeState>(raw), "camera status", 50);
        file(static_cast<KXFileTranState>(raw), "camera status", 50);
        expected.insert(expected.end(), {code, code, code});
    }
    EXPECT_EQ(states, expected);
}

}  // namespace
}  // namespace libkxsensor
