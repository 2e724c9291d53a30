// The QP2600 variant's firmware upgrade to the offset of each image size.
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "EmulatedCamera.hpp"
#include "TransferRecorder.hpp"
#include "core/command/VendorUsbHostProtocolForQP2600.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

using kxtest::Via;

struct ImageCase {
    uint32_t size;
    std::optional<uint32_t> offset;  // none: refused
};

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.size; }

class Qp2600Upgrade : public testing::TestWithParam<std::tuple<ImageCase, Via>> {};

TEST_P(Qp2600Upgrade, ImageGoesToTheOffsetOfItsSizeOrIsRefused) {
    const auto& [c, via] = GetParam();
    kxtest::EmulatedCamera camera(via);
    auto protocol = camera.make<VendorUsbHostProtocolForQP2600>();
    const std::vector<uint8_t> image = kxemu::patternBytes(c.size, c.size);
    kxtest::TransferRecorder recorder;
    kxtest::LogCapture log;
    const bool result = protocol->upgradeFirmware(image.data(), c.size, recorder.writes(), false);

    if (!c.offset) {
        EXPECT_FALSE(result);
        EXPECT_TRUE(log.contains("UpdateFirmware error fileSize:" + std::to_string(c.size)));
        EXPECT_TRUE(recorder.reports().empty());
        EXPECT_TRUE(camera.engine->exchanges().empty());
        return;
    }
    EXPECT_TRUE(result);
    EXPECT_EQ(recorder.reports().back(), kxtest::wrote(KX_DATA_TRAN_STAT_DONE, 100));
    const auto exchanges = camera.engine->exchanges();
    const auto erase =
        std::find_if(exchanges.begin(), exchanges.end(), [](const kxemu::ExchangeRecord& e) { return e.opcode == 13; });
    ASSERT_NE(erase, exchanges.end());
    EXPECT_EQ(kxtest::fieldsOf(erase->payload), (std::vector<uint32_t>{*c.offset, c.size}));
    EXPECT_EQ(camera.engine->flash(*c.offset, c.size), image);
}

INSTANTIATE_TEST_SUITE_P(SizeTable, Qp2600Upgrade,
                         testing::Combine(testing::Values(ImageCase{0, 0}, ImageCase{1001, 0}, ImageCase{0x10000, 0},
                                                          ImageCase{0x10001, std::nullopt},
                                                          ImageCase{0x20000, std::nullopt}, ImageCase{0x30000, 0x20000},
                                                          ImageCase{0x40000, 0x20000}, ImageCase{0x50000, 0x10000},
                                                          ImageCase{0x60000, 0}, ImageCase{0xA0000, 0},
                                                          ImageCase{0xA0001, std::nullopt}),
                                          testing::Values(Via::ExtensionUnit, Via::ControlTransfer)),
                         [](const testing::TestParamInfo<Qp2600Upgrade::ParamType>& info) {
                             return "Size" + std::to_string(std::get<0>(info.param).size) + "_" +
                                    kxtest::viaName(std::get<1>(info.param));
                         });

TEST(Qp2600, EmptyImageIsErasedWrittenAndVerifiedAsNothing) {
    kxtest::EmulatedCamera camera(Via::ExtensionUnit);
    auto protocol = camera.make<VendorUsbHostProtocolForQP2600>();
    kxtest::TransferRecorder recorder;
    const uint8_t none = 0;
    ASSERT_TRUE(protocol->upgradeFirmware(&none, 0, recorder.writes(), true));
    ASSERT_TRUE(kxtest::waitUntilIdle(*protocol));
    EXPECT_EQ(recorder.reports(), (std::vector<kxtest::Report>{kxtest::wrote(0, 0), kxtest::wrote(2, 100)}));
    std::vector<uint16_t> opcodes;
    for (const auto& e : camera.engine->exchanges()) {
        opcodes.push_back(e.opcode);
    }
    EXPECT_EQ(opcodes, (std::vector<uint16_t>{2, 13}));  // write protection off, erase of nothing
}

}  // namespace
}  // namespace libkxsensor
