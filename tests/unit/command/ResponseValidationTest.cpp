// Response validation: magic search, header checks, sizes, status texts and data position.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/command/ResponseValidation.hpp"

namespace libkxsensor {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kOpcode = 3;
constexpr uint16_t kId = 0x0102;

// A response: magic, length word, opcode, id, error code, data.
Bytes response(uint16_t errorCode, const Bytes& data, std::optional<uint16_t> lengthWords = std::nullopt,
               uint16_t opcode = kOpcode, uint16_t id = kId) {
    const uint16_t words = lengthWords.value_or(static_cast<uint16_t>(1 + (data.size() + 1) / 2));
    Bytes bytes = {0x52,
                   0x42,
                   static_cast<uint8_t>(words),
                   static_cast<uint8_t>(words >> 8),
                   static_cast<uint8_t>(opcode),
                   static_cast<uint8_t>(opcode >> 8),
                   static_cast<uint8_t>(id),
                   static_cast<uint8_t>(id >> 8),
                   static_cast<uint8_t>(errorCode),
                   static_cast<uint8_t>(errorCode >> 8)};
    for (uint8_t byte : data) {
        bytes.push_back(byte);
    }
    return bytes;
}

Bytes junk(size_t count, Bytes rest) {
    rest.insert(rest.begin(), count, 0xEE);
    return rest;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct ValidationCase {
    const char* name;
    Bytes bytes;
    uint32_t statusCode;
    uint32_t respErrorCode;
    std::string msg;
    uint16_t dataSize = 0;  // checked when the answer gets that far
    int dataOffset = -1;    // position of the data handed out; -1: none
};

class ResponseValidation : public testing::TestWithParam<ValidationCase> {};

TEST_P(ResponseValidation, StatusTextSizeAndDataPosition) {
    const ValidationCase& c = GetParam();
    // The answer sits in a protocol-sized buffer; bytes after the received ones are stale.
    std::vector<uint8_t> buffer(1024, 0xAB);
    std::copy(c.bytes.begin(), c.bytes.end(), buffer.begin());
    uint16_t dataSize = 0xDEAD;
    const uint8_t* data = nullptr;
    const HpStatus status =
        validateResponse(buffer.data(), static_cast<uint32_t>(c.bytes.size()), kOpcode, kId, dataSize, &data);
    EXPECT_EQ(status.statusCode, c.statusCode);
    EXPECT_EQ(status.respErrorCode, c.respErrorCode);
    EXPECT_EQ(status.msg, c.msg);
    if (c.statusCode == HP_STATUS_OK || c.statusCode == HP_STATUS_DEVICE_WARNING ||
        c.statusCode == HP_STATUS_DEVICE_ERROR) {
        EXPECT_EQ(dataSize, c.dataSize);
    }
    if (c.dataOffset < 0) {
        EXPECT_EQ(data, nullptr);
    } else {
        EXPECT_EQ(data, buffer.data() + c.dataOffset);
    }
}

const char* const kBadMagic = "device response with bad magic";
const char* const kIdMismatch = "device response with inconsistent response id";

INSTANTIATE_TEST_SUITE_P(
    Answers, ResponseValidation,
    testing::Values(
        ValidationCase{"Success", response(0, {1, 2, 3, 4}), 0, 0, "", 4, 10},
        ValidationCase{"TwoGarbageBytesBeforeTheMagic", junk(2, response(0, {1, 2, 3, 4})), 0, 0, "", 4, 12},
        ValidationCase{"MagicAtAnOddPosition", junk(3, response(0, {1, 2})), 0, 0, "", 2, 13},
        ValidationCase{"NineBytesWithoutMagic", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}, 5, 0xFFFF, kBadMagic},
        ValidationCase{"NothingReceived", Bytes{}, 5, 0xFFFF, kBadMagic},
        // The magic at position 2 of 11 bytes leaves no whole header after it.
        ValidationCase{"MagicTooLateForAWholeHeader", junk(2, Bytes{0x52, 0x42, 1, 0, 3, 0, 2, 1, 0}), 5, 0xFFFF,
                       kBadMagic},
        // Only 9 bytes of a header arrived: the error code is not all there.
        ValidationCase{"TruncatedHeader", Bytes{0x52, 0x42, 1, 0, 3, 0, 2, 1, 0}, 12, 0xFFFF, "data size error!"},
        ValidationCase{"OtherRequestId", response(0, {}, std::nullopt, kOpcode, kId + 1), 6, 0xFFFF, kIdMismatch},
        ValidationCase{"OtherIdAndOtherOpcode", response(0, {}, std::nullopt, kOpcode + 1, kId + 1), 6, 0xFFFF,
                       kIdMismatch},
        ValidationCase{"OtherOpcode", response(0, {}, std::nullopt, kOpcode + 1), 7, 0xFFFF,
                       "device response with inconsistent opcode"},
        ValidationCase{"UnknownErrorCarriesNoDeviceText", response(0xFFFF, text("ignored")), 11, 0xFFFF,
                       "device response with unknown error"},
        ValidationCase{"IdComparedBeforeUnknownError", response(0xFFFF, {}, std::nullopt, kOpcode, kId + 1), 6, 0xFFFF,
                       kIdMismatch},
        ValidationCase{"LengthWordOneHasNoData", response(0, {}, 1), 0, 0, "", 0, -1},
        // 2 * 0 - 2 in 16 bits.
        ValidationCase{"LengthWordZero", response(0, {}, 0), 0, 0, "", 65534, 10},
        ValidationCase{"WarningLowest", response(1, text(std::string("w\0", 2))), 9, 1, "w", 2, 10},
        ValidationCase{"WarningHighest", response(0x7FFF, text(std::string("hot\0", 4))), 9, 0x7FFF, "hot", 4, 10},
        ValidationCase{"ErrorLowest", response(0x8000, text(std::string("bad\0", 4))), 10, 0x8000, "bad", 4, 10},
        ValidationCase{"ErrorHighest", response(0xFFFE, text(std::string("worse\0", 6))), 10, 0xFFFE, "worse", 6, 10},
        ValidationCase{"RetryCodeIsAWarning", response(3, text("busy")), 9, 3, "busy", 4, 10},
        ValidationCase{"TextEndsAtItsFirstZero", response(5, Bytes{'a', 'b', 0, 'x', 'y', 'z'}), 9, 5, "ab", 6, 10},
        ValidationCase{"TextNeverBeyondTheDataSize", response(5, text("abcdef"), 3), 9, 5, "abcd", 4, 10},
        ValidationCase{"ErrorWithoutData", response(0x8001, {}), 10, 0x8001, "", 0, -1},
        // The announced text reaches past the bytes received; the stale bytes after them stay out.
        ValidationCase{"TextNeverBeyondTheBytesReceived", response(0x8001, text("abc"), 40), 10, 0x8001, "abc", 78,
                       10}),
    [](const testing::TestParamInfo<ValidationCase>& info) { return std::string(info.param.name); });

TEST(ResponseValidation, DataPointerIsOptional) {
    const Bytes bytes = response(0, {9, 9});
    uint16_t dataSize = 0;
    const HpStatus status = validateResponse(bytes.data(), static_cast<uint32_t>(bytes.size()), kOpcode, kId, dataSize);
    EXPECT_TRUE(status.ok());
    EXPECT_EQ(dataSize, 2);
}

}  // namespace
}  // namespace libkxsensor
