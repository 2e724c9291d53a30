// The engine's flash and raw-data sessions, as a host sees them in the bytes of its requests.

#include <initializer_list>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "kxemu/ProtocolEngine.hpp"

namespace kxemu {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes payload(std::initializer_list<uint32_t> fields, const Bytes& tail = {}) {
    Bytes bytes;
    for (uint32_t f : fields) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(f >> (8 * i)));
        }
    }
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

struct Answer {
    uint16_t errorCode;
    Bytes data;
};

class Device {
public:
    explicit Device(CommandState state = defaultCommandState("Test", "T1")) : engine(std::move(state)) {}

    Answer send(uint16_t opcode, const Bytes& body) {
        Bytes request = {0x47,
                         0x4D,
                         static_cast<uint8_t>(body.size() / 2),
                         static_cast<uint8_t>(body.size() / 512),
                         static_cast<uint8_t>(opcode),
                         0,
                         1,
                         0};
        request.insert(request.end(), body.begin(), body.end());
        const EngineOutcome outcome = engine.handle(request.data(), request.size(), Transport::ControlTransfer);
        const Bytes& reply = outcome.reply;
        const size_t size = 2u * (reply[2] | (reply[3] << 8)) - 2;
        return Answer{static_cast<uint16_t>(reply[8] | (reply[9] << 8)),
                      Bytes(reply.begin() + 10, reply.begin() + 10 + size)};
    }
    uint16_t code(uint16_t opcode, const Bytes& body) { return send(opcode, body).errorCode; }

    ProtocolEngine engine;
};

TEST(EmulatedFlash, ErasesToOnesProgramsWithAndReadsWholeWords) {
    Device device;
    EXPECT_EQ(device.code(13, payload({0x80000, 4})), engine_error::kWriteProtected);
    ASSERT_EQ(device.code(2, payload({0, 0})), 0);  // write protection off

    ASSERT_EQ(device.code(14, payload({0x80000}, {0x0F, 0xF0, 0x55, 0xAA})), 0);
    ASSERT_EQ(device.code(14, payload({0x80000}, {0xF3, 0xFF, 0xFF, 0x0F})), 0);
    EXPECT_EQ(device.engine.flash(0x80000, 4), (Bytes{0x03, 0xF0, 0x55, 0x0A}));

    const Bytes read = {0x00, 0x00, 0x08, 0x00, 2, 0};  // address 0x80000, 2 words
    EXPECT_EQ(device.send(25, read).data, (Bytes{0x03, 0xF0, 0x55, 0x0A}));

    ASSERT_EQ(device.code(13, payload({0x80001, 2})), 0);
    EXPECT_EQ(device.engine.flash(0x80000, 4), (Bytes{0x03, 0xFF, 0xFF, 0x0A}));

    EXPECT_EQ(device.code(13, payload({0xFFFFE, 4})), engine_error::kOutOfRange);
    EXPECT_EQ(device.code(14, payload({0xFFFFE}, {1, 2, 3, 4})), engine_error::kOutOfRange);
    EXPECT_EQ(device.code(25, {0xFE, 0xFF, 0x0F, 0x00, 2, 0}), engine_error::kOutOfRange);
}

TEST(EmulatedFlash, StartsWithTheConfigurationBlockAndTheAlignSets) {
    ProtocolEngine engine(defaultCommandState("Test", "SER123"));
    EXPECT_EQ(engine.flash(kConfigBlockAddress + 48, 7), (Bytes{'S', 'E', 'R', '1', '2', '3', 0}));
    EXPECT_EQ(engine.flash(kConfigBlockAddress + 144, 8), (Bytes{1, 0, 0, 0, 0xB0, 0x04, 0, 0}));
    for (uint32_t set = 0; set < kAlignSetCount; ++set) {
        EXPECT_EQ(engine.flash(kAlignBlockAddress + set * kAlignSetSize, kAlignSetSize),
                  patternBytes(kAlignSetSize, 100 + set));
    }
    EXPECT_EQ(engine.flash(0, 1), Bytes{0xFF});
    EXPECT_EQ(engine.flash(kFlashSize - 1, 4).size(), 1u);
}

TEST(EmulatedRawData, SessionsOfSeveralIdsSurviveOtherRequestsBetweenTheirChunks) {
    Device device;
    const Bytes block = device.engine.rawData(kReferenceImageId).value();
    const Bytes written = patternBytes(6, 1);

    EXPECT_EQ(device.send(17, payload({kReferenceImageId})).data, payload({2016}));
    ASSERT_EQ(device.code(20, payload({4003, 6})), 0);
    ASSERT_EQ(device.code(1, payload({7})), 0);
    EXPECT_EQ(device.send(18, payload({kReferenceImageId, 1000, 16})).data,
              Bytes(block.begin() + 1000, block.begin() + 1016));
    ASSERT_EQ(device.code(21, payload({4003, 0}, Bytes(written.begin(), written.begin() + 4))), 0);
    ASSERT_EQ(device.code(3, payload({1000})), 0);
    ASSERT_EQ(device.code(21, payload({4003, 4}, Bytes(written.begin() + 4, written.end()))), 0);
    EXPECT_EQ(device.code(18, payload({kReferenceImageId, 2000, 17})), engine_error::kOutOfRange);
    ASSERT_EQ(device.code(19, payload({kReferenceImageId})), 0);
    EXPECT_EQ(device.code(18, payload({kReferenceImageId, 0, 4})), engine_error::kNoSession);
    ASSERT_EQ(device.code(22, payload({4003})), 0);
    EXPECT_EQ(device.engine.rawData(4003), written);
}

TEST(EmulatedRawData, WriteSessionTakesItsChunksInOrderAndStoresOnlyAWholeBlock) {
    Device device;
    ASSERT_EQ(device.code(20, payload({kDepthConfigId, 5})), 0);
    EXPECT_EQ(device.code(21, payload({kDepthConfigId, 2}, {1, 2})), engine_error::kBadOffset);
    ASSERT_EQ(device.code(21, payload({kDepthConfigId, 0}, {1, 2})), 0);
    EXPECT_EQ(device.code(21, payload({kDepthConfigId, 2}, {3, 4, 5, 6, 7, 8})), engine_error::kOutOfRange);
    // The last odd byte travels with a pad byte.
    ASSERT_EQ(device.code(21, payload({kDepthConfigId, 2}, {3, 4, 5, 0xFF})), 0);
    ASSERT_EQ(device.code(22, payload({kDepthConfigId})), 0);
    EXPECT_EQ(device.engine.rawData(kDepthConfigId), (Bytes{1, 2, 3, 4, 5}));

    ASSERT_EQ(device.code(20, payload({kDepthConfigId, 4})), 0);
    ASSERT_EQ(device.code(21, payload({kDepthConfigId, 0}, {9, 9})), 0);
    EXPECT_EQ(device.code(22, payload({kDepthConfigId})), engine_error::kIncomplete);
    EXPECT_EQ(device.engine.rawData(kDepthConfigId), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(device.code(22, payload({kDepthConfigId})), engine_error::kNoSession);
    EXPECT_EQ(device.code(17, payload({4023})), engine_error::kUnsupportedId);
}

TEST(EmulatedFaults, FaultCanWaitForItsTurnAndFlipABitOfTheReply) {
    Device device;
    device.engine.script(ProtocolFault{.opcode = 25, .skip = 1, .flipDataBit = 9});
    const Bytes read = {0x00, 0x00, 0x08, 0x00, 1, 0};
    EXPECT_EQ(device.send(25, read).data, (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(device.send(25, read).data, (Bytes{0xFF, 0xFD}));
    EXPECT_EQ(device.send(25, read).data, (Bytes{0xFF, 0xFF}));
}

}  // namespace
}  // namespace kxemu
