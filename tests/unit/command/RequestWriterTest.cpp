// Request encoding: header words, payload bytes and the buffer limit.
#include <functional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "core/command/RequestWriter.hpp"

namespace libkxsensor {
namespace {

using Bytes = std::vector<uint8_t>;

struct EncodingCase {
    const char* name;
    wire::Opcode opcode;
    uint16_t requestId;
    std::function<void(RequestWriter&)> fill;
    Bytes expected;  // the whole request as sent
};

class RequestEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(RequestEncoding, HeaderCountsWholePayloadWordsAndAllBytesAreSent) {
    const EncodingCase& c = GetParam();
    uint8_t buffer[wire::kBufferSize] = {};
    RequestWriter request(buffer, c.opcode, c.requestId);
    c.fill(request);
    ASSERT_EQ(request.length(), c.expected.size());
    EXPECT_EQ(Bytes(request.bytes(), request.bytes() + request.length()), c.expected);
    EXPECT_EQ(request.opcode(), static_cast<uint16_t>(c.opcode));
    EXPECT_EQ(request.requestId(), c.requestId);
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestEncoding,
                         testing::Values(EncodingCase{"GetProperty",
                                                      wire::Opcode::GetProperty,
                                                      0x1234,
                                                      [](RequestWriter& r) { r.putU32(7); },
                                                      {0x47, 0x4D, 2, 0, 1, 0, 0x34, 0x12, 7, 0, 0, 0}},
                                         EncodingCase{"SetProperty",
                                                      wire::Opcode::SetProperty,
                                                      1,
                                                      [](RequestWriter& r) { r.putU32(7).putU32(0x01020304); },
                                                      {0x47, 0x4D, 4, 0, 2, 0, 1, 0, 7, 0, 0, 0, 4, 3, 2, 1}},
                                         // Five data bytes: 17 bytes go out, the length word counts 4 words.
                                         EncodingCase{
                                             "OddStructuredData",
                                             wire::Opcode::SetStructuredData,
                                             2,
                                             [](RequestWriter& r) {
                                                 const uint8_t data[] = {0xA, 0xB, 0xC, 0xD, 0xE};
                                                 r.putU32(1000).putBytes(data, sizeof data);
                                             },
                                             {0x47, 0x4D, 4, 0, 4, 0, 2, 0, 0xE8, 3, 0, 0, 0xA, 0xB, 0xC, 0xD, 0xE}},
                                         EncodingCase{"EmptyStructuredData",
                                                      wire::Opcode::SetStructuredData,
                                                      3,
                                                      [](RequestWriter& r) { r.putU32(1000).putBytes(nullptr, 0); },
                                                      {0x47, 0x4D, 2, 0, 4, 0, 3, 0, 0xE8, 3, 0, 0}},
                                         // u32 address, u16 length in words: 14 bytes, 3 words.
                                         EncodingCase{"ReadFlashChunk",
                                                      wire::Opcode::ReadFlashChunk,
                                                      0xFFFF,
                                                      [](RequestWriter& r) { r.putU32(0x10000).putU16(500); },
                                                      {0x47, 0x4D, 3, 0, 25, 0, 0xFF, 0xFF, 0, 0, 1, 0, 0xF4, 1}},
                                         EncodingCase{"OneOddByte",
                                                      wire::Opcode::SetStructuredData,
                                                      4,
                                                      [](RequestWriter& r) {
                                                          const uint8_t data[] = {0x55};
                                                          r.putBytes(data, 1);
                                                      },
                                                      {0x47, 0x4D, 0, 0, 4, 0, 4, 0, 0x55}}),
                         [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST(RequestWriter, RefusesPayloadBeyondTheBuffer) {
    uint8_t buffer[wire::kBufferSize] = {};
    RequestWriter request(buffer, wire::Opcode::SetStructuredData, 1);
    const std::vector<uint8_t> data(wire::kBufferSize - wire::kRequestHeaderSize, 0x11);
    request.putBytes(data.data(), data.size());
    EXPECT_EQ(request.length(), wire::kBufferSize);
    EXPECT_THROW(request.putBytes(data.data(), 1), std::length_error);
    EXPECT_THROW(request.putU32(0), std::length_error);
    EXPECT_EQ(request.length(), wire::kBufferSize);
}

}  // namespace
}  // namespace libkxsensor
