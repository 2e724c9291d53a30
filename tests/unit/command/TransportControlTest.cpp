// The vendor control transport: requests as built, retries and long answers.
#include <algorithm>
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "EmulatedCamera.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

using kxemu::ProtocolFault;
using kxtest::CallOutcome;

// Checks the control transport at the level of single transfers: what goes out, when a request is
// repeated and how an answer longer than one packet is put together. Each test builds its own
// emulated camera, scripts faults or stores a block on its engine, makes one protocol call and
// then reads the logged OUT and IN transfers back. The parameterized tests take their faults,
// results and transfer counts from the tables that follow them.
TEST(ControlTransport, RequestGoesOutExactlyAsBuilt) {
    kxtest::EmulatedCamera camera(kxtest::Via::ControlTransfer);
    ASSERT_TRUE(kxtest::getFloodLevel(*camera.protocol).result);
    const auto outs = camera.requestTransfers();
    ASSERT_EQ(outs.size(), 1u);
    // The bare request, without padding; the extension unit sends the same request padded to 64
    // bytes.
    EXPECT_EQ(outs[0].bytes.size(), 12u);
    EXPECT_EQ(camera.replyTransfers().size(), 1u);
}

struct RetryCase {
    const char* name;
    ProtocolFault fault;
    CallOutcome expected;
    // Requests expected on the wire: 2 means one retry, 1 means the first failure was final.
    size_t attempts;
};

class ControlRetries : public testing::TestWithParam<RetryCase> {};

// At most one retry is made. A fault scripted once is therefore gone on the second attempt and the
// call succeeds, while one with times = 2 spoils both attempts and its error reaches the caller.
TEST_P(ControlRetries, IdMismatchAndCodeThreeAreTriedAgainAfterAPause) {
    const RetryCase& c = GetParam();
    kxtest::EmulatedCamera camera(kxtest::Via::ControlTransfer);
    camera.engine->script(c.fault);
    kxtest::LogCapture log;
    const CallOutcome outcome = kxtest::getFloodLevel(*camera.protocol);
    EXPECT_EQ(outcome.result, c.expected.result);
    EXPECT_EQ(outcome.error, c.expected.error);
    // This transport retries without the log line that the extension-unit transport writes.
    EXPECT_TRUE(log.find(" Will be retry!").empty());

    const auto outs = camera.requestTransfers();
    // Has to stop the test on a mismatch, since outs[1] is read below.
    ASSERT_EQ(outs.size(), c.attempts);
    if (c.attempts == 2) {
        EXPECT_EQ(outs[1].bytes, outs[0].bytes);  // the same request, the same id
        const auto ins = camera.replyTransfers();
        ASSERT_FALSE(ins.empty());
        // Measured from the first reply to the second request, so the pause must lie between the
        // attempts.
        EXPECT_GE(outs[1].time - ins[0].time, std::chrono::milliseconds(100));
    }
}

// A stalled OUT or IN ends the call at once here, unlike on the extension unit, where the same
// stalls are retried.
INSTANTIATE_TEST_SUITE_P(
    Faults, ControlRetries,
    testing::Values(RetryCase{"WrongIdOnce", ProtocolFault{.idOffset = 1}, {true, ""}, 2},
                    RetryCase{
                        "WrongIdTwice",
                        ProtocolFault{.times = 2, .idOffset = 1},
                        {false, "Request failed, statusCode: 6, msg: device response with inconsistent response id"},
                        2},
                    RetryCase{"RetryCodeOnce", ProtocolFault{.errorCode = 3, .errorText = "busy"}, {true, ""}, 2},
                    RetryCase{"OutStalledIsFinal",
                              ProtocolFault{.stallRequest = true},
                              {false, "Request failed, statusCode: 2, msg: send control transfer failed!"},
                              1},
                    RetryCase{"InStalledIsFinal",
                              ProtocolFault{.stallReply = 0},
                              {false, "Request failed, statusCode: 2, msg: receive control transfer failed!"},
                              1},
                    RetryCase{"OtherOpcodeIsFinal",
                              ProtocolFault{.opcodeOffset = 1},
                              {false, "Request failed, statusCode: 7, msg: device response with inconsistent opcode"},
                              1}),
    [](const testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

// As 13 is odd, the values repeat only after 256 bytes, so rest data stored a few bytes off its
// place fails the comparison.
std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    }
    return bytes;
}

struct LongAnswerCase {
    const char* name;
    size_t blockSize;
    ProtocolFault fault;
    CallOutcome expected;
    // An IN that stalled or had nothing left to send counts as 0, so {512, 0} means that the rest
    // was asked for but never came.
    std::vector<size_t> inSizes;  // bytes of each IN the device served
};

class ControlLongAnswers : public testing::TestWithParam<LongAnswerCase> {};

// The answer puts 10 bytes before the data, and both must fit a 1024-byte response buffer. A block
// of 700 gives 710 bytes, read as 512 and 198. One of 1016 would need 1026, so it is refused after
// the first packet, with no second IN.
TEST_P(ControlLongAnswers, RestDataIsCollectedInsideTheResponseBuffer) {
    const LongAnswerCase& c = GetParam();
    kxtest::EmulatedCamera camera(kxtest::Via::ControlTransfer);
    const std::vector<uint8_t> block = pattern(c.blockSize);
    camera.engine->setStructuredData(1005, block);
    camera.engine->script(c.fault);

    // Twice the capacity passed in, so the fill check after a failure also covers bytes beyond
    // that capacity.
    std::vector<uint8_t> out(2048, 0xCC);
    // Goes in as the capacity and comes back as the block's size; on failure it must keep its
    // value.
    uint32_t size = 1024;
    const CallOutcome outcome =
        kxtest::outcomeOf([&] { return camera.protocol->getStructuredData(1005, out.data(), &size); });
    EXPECT_EQ(outcome.result, c.expected.result);
    EXPECT_EQ(outcome.error, c.expected.error);
    if (outcome.result) {
        ASSERT_EQ(size, c.blockSize);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + size), block);
    } else {
        EXPECT_EQ(size, 1024u);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xCC; }));
    }
    std::vector<size_t> inSizes;
    for (const auto& in : camera.replyTransfers()) {
        inSizes.push_back(in.bytes.size());
    }
    EXPECT_EQ(inSizes, c.inSizes);
}

const char* const kSizeError = "Request failed, statusCode: 12, msg: data size error!";

// Junk before the answer uses up buffer space too: 2 + 10 + 1014 is 1026, which fails, although
// 1014 alone fills the buffer exactly.
INSTANTIATE_TEST_SUITE_P(
    Answers, ControlLongAnswers,
    testing::Values(
        LongAnswerCase{"TwoPackets", 700, ProtocolFault{}, {true, ""}, {512, 198}},
        // The rest is counted from the data's position, not from the start of the buffer: the
        // first packet holds 10 + 500 bytes but not the data's last byte.
        LongAnswerCase{"LastByteAfterJunk", 500, ProtocolFault{.junkBefore = {1, 2, 3}}, {true, ""}, {512, 1}},
        LongAnswerCase{"FillsTheBufferExactly", 1014, ProtocolFault{}, {true, ""}, {512, 512}},
        LongAnswerCase{"OneByteTooManyForTheBuffer", 1016, ProtocolFault{}, {false, kSizeError}, {512}},
        LongAnswerCase{
            "JunkPushesTheAnswerPastTheBuffer", 1014, ProtocolFault{.junkBefore = {9, 9}}, {false, kSizeError}, {512}},
        LongAnswerCase{"AnnouncedLongerThanSent", 20, ProtocolFault{.lengthWords = 300}, {false, kSizeError}, {30, 0}},
        LongAnswerCase{"RestStalled",
                       700,
                       ProtocolFault{.stallReply = 1},
                       {false,
                        "Request failed, statusCode: 2, msg: receive rest data failed due to control "
                        "transfer failed!"},
                       {512, 0}}),
    [](const testing::TestParamInfo<LongAnswerCase>& info) { return std::string(info.param.name); });

// The 710-byte answer fits the response buffer, so the caller's capacity, one byte short at 699,
// is the limit that refuses it.
TEST(ControlTransport, AnswerLargerThanTheCapacityIsASizeErrorAndWritesNothing) {
    kxtest::EmulatedCamera camera(kxtest::Via::ControlTransfer);
    camera.engine->setStructuredData(1005, pattern(700));
    std::vector<uint8_t> out(700, 0xCC);
    uint32_t size = 699;
    const CallOutcome outcome =
        kxtest::outcomeOf([&] { return camera.protocol->getStructuredData(1005, out.data(), &size); });
    EXPECT_EQ(outcome.error, kSizeError);
    EXPECT_EQ(size, 699u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xCC; }));
}

}  // namespace
}  // namespace libkxsensor
