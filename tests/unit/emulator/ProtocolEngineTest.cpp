// The emulated protocol engine and its ports: request checks, refusals, faults, replies.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "kxemu/ExtensionUnitPort.hpp"
#include "kxemu/ProtocolEngine.hpp"
#include "kxemu/VendorControlPort.hpp"

namespace kxemu {
namespace {

using Bytes = std::vector<uint8_t>;

// A request: magic, length word, opcode, id, payload.
Bytes request(uint16_t opcode, uint16_t id, const Bytes& payload, std::optional<uint16_t> words = std::nullopt) {
    const uint16_t w = words.value_or(static_cast<uint16_t>(payload.size() / 2));
    Bytes bytes = {0x47,
                   0x4D,
                   static_cast<uint8_t>(w),
                   static_cast<uint8_t>(w >> 8),
                   static_cast<uint8_t>(opcode),
                   0,
                   static_cast<uint8_t>(id),
                   static_cast<uint8_t>(id >> 8)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

Bytes u32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

uint16_t errorCodeOf(const Bytes& reply) { return static_cast<uint16_t>(reply.at(8) | (reply.at(9) << 8)); }

TEST(ProtocolEngine, TakesOnlyWholeHeadersWithTheRequestMagic) {
    ProtocolEngine engine(defaultCommandState("Test", "T1"));
    Bytes noMagic = request(1, 1, u32(7));
    noMagic[0] = 0;
    EXPECT_FALSE(engine.handle(noMagic.data(), noMagic.size(), Transport::ControlTransfer).accepted);
    const Bytes shortHeader = {0x47, 0x4D, 0, 0, 1, 0, 1};
    EXPECT_FALSE(engine.handle(shortHeader.data(), shortHeader.size(), Transport::ControlTransfer).accepted);
    EXPECT_TRUE(engine.exchanges().empty());
}

TEST(ProtocolEngine, RefusesWhatItCannotCarryOut) {
    ProtocolEngine engine(defaultCommandState("Test", "T1"));
    const struct {
        Bytes bytes;
        uint16_t errorCode;
    } cases[] = {
        {request(1, 1, u32(7), 20), engine_error::kBadRequest},  // length word beyond the bytes
        {request(1, 1, {7, 0}), engine_error::kBadRequest},      // payload without a whole id
        {request(99, 1, u32(7)), engine_error::kUnsupportedOpcode},
        {request(1, 1, u32(4242)), engine_error::kUnsupportedId},
        {request(3, 1, u32(4242)), engine_error::kUnsupportedId},
    };
    for (const auto& c : cases) {
        const EngineOutcome outcome = engine.handle(c.bytes.data(), c.bytes.size(), Transport::ControlTransfer);
        ASSERT_TRUE(outcome.accepted);
        EXPECT_EQ(errorCodeOf(outcome.reply), c.errorCode);
    }
}

TEST(ProtocolEngine, FaultWaitsForItsOpcodeAndLastsItsTimes) {
    ProtocolEngine engine(defaultCommandState("Test", "T1"));
    engine.script(ProtocolFault{.opcode = 2, .times = 2, .errorCode = 0x8000, .errorText = "x"});
    const Bytes get = request(1, 1, u32(7));
    const Bytes set = request(2, 1, [] {
        Bytes p = u32(7);
        const Bytes v = u32(1);
        p.insert(p.end(), v.begin(), v.end());
        return p;
    }());
    EXPECT_EQ(errorCodeOf(engine.handle(get.data(), get.size(), Transport::ControlTransfer).reply), 0);
    EXPECT_EQ(errorCodeOf(engine.handle(set.data(), set.size(), Transport::ControlTransfer).reply), 0x8000);
    EXPECT_EQ(errorCodeOf(engine.handle(set.data(), set.size(), Transport::ControlTransfer).reply), 0x8000);
    EXPECT_EQ(errorCodeOf(engine.handle(set.data(), set.size(), Transport::ControlTransfer).reply), 0);
    EXPECT_EQ(engine.property(7)->current, 1);  // refused writes were not carried out
}

TEST(VendorControlPort, ServesTheReplyInPacketsFromACursor) {
    auto engine = std::make_shared<ProtocolEngine>(defaultCommandState("Test", "T1"));
    engine->setStructuredData(1005, Bytes(700, 3));
    VendorControlPort port(engine);
    uint8_t buffer[1024];
    size_t length = 0;
    EXPECT_FALSE(port.controlIn(buffer, sizeof buffer, length));  // nothing asked yet

    const Bytes get = request(3, 5, u32(1005));
    ASSERT_TRUE(port.controlOut(get.data(), get.size()));
    ASSERT_TRUE(port.controlIn(buffer, sizeof buffer, length));
    EXPECT_EQ(length, 512u);
    ASSERT_TRUE(port.controlIn(buffer, 100, length));
    EXPECT_EQ(length, 100u);
    ASSERT_TRUE(port.controlIn(buffer, sizeof buffer, length));
    EXPECT_EQ(length, 98u);
    ASSERT_TRUE(port.controlIn(buffer, sizeof buffer, length));
    EXPECT_EQ(length, 0u);  // all read
}

TEST(ExtensionUnitPort, ReplyLandsInTheControlItsOpcodeNames) {
    auto engine = std::make_shared<ProtocolEngine>(defaultCommandState("Test", "T1"));
    ExtensionUnitPort unit(engine);
    EXPECT_EQ(unit.controlSize(2), 64u);
    EXPECT_EQ(unit.controlSize(1), 512u);
    EXPECT_EQ(unit.controlSize(3), 1024u);
    EXPECT_EQ(unit.controlSize(4), 0u);

    Bytes control(64, 0);
    const Bytes get = request(3, 9, u32(1000));
    std::copy(get.begin(), get.end(), control.begin());
    EXPECT_FALSE(unit.setControl(1, control.data(), control.size()));  // a 64-byte SET on the 512-byte control
    ASSERT_TRUE(unit.setControl(2, control.data(), control.size()));

    uint8_t buffer[1024] = {};
    size_t length = 0;
    ASSERT_TRUE(unit.getControl(2, buffer, sizeof buffer, length));
    EXPECT_EQ(length, 64u);
    EXPECT_NE(buffer[6], 9);                                // the small control holds no reply to id 9
    EXPECT_FALSE(unit.getControl(1, buffer, 100, length));  // buffer smaller than the control
    ASSERT_TRUE(unit.getControl(1, buffer, sizeof buffer, length));
    EXPECT_EQ(length, 512u);
    EXPECT_EQ(buffer[0], 0x52);
    EXPECT_EQ(buffer[6], 9);
}

}  // namespace
}  // namespace kxemu
