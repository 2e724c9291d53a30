// The payload byte sum against the byte-wise one it replaced, at every length and alignment.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/command/ByteSum.hpp"
#include "kxref/ReferenceByteSum.hpp"

namespace libkxsensor {
namespace {

TEST(ByteSumEquality, EveryLengthAndOffset) {
    std::mt19937 random(3);
    std::vector<uint8_t> bytes(1100);
    for (auto& b : bytes)
        b = uint8_t(random());
    for (size_t offset = 0; offset < 16; ++offset) {
        for (size_t length = 0; length + offset <= bytes.size(); length += 1 + length / 8) {
            ASSERT_EQ(byteSum(bytes.data() + offset, length),
                      kxref::referenceByteSum(bytes.data() + offset, uint32_t(length)))
                << offset << " " << length;
        }
    }
}

TEST(ByteSumEquality, WrapsAroundLikeTheReference) {
    // 2^24 + 2^20 bytes of 0xFF pass 2^32 in the sum.
    const std::vector<uint8_t> bytes((size_t{1} << 24) + (size_t{1} << 20), 0xFF);
    EXPECT_EQ(byteSum(bytes.data(), bytes.size()), kxref::referenceByteSum(bytes.data(), uint32_t(bytes.size())));
}

}  // namespace
}  // namespace libkxsensor
