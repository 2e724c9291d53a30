// Run-length depth decoding: round trips, bit layout, limits, odd and truncated streams.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/stream/processing/DepthRleDecoding.hpp"
#include "kxemu/DepthRleEncoder.hpp"

namespace libkxsensor::rle {
namespace {

// Decodes a received stream the way the depth path does, with buffers of exactly the sizes
// the stages need.
std::vector<uint16_t> decode(const std::vector<uint8_t>& received, uint32_t w, uint32_t h) {
    const size_t total = size_t{w} * h * 2;
    std::vector<uint8_t> swapped((received.size() + 1) / 2 * 2);
    swapBytePairs(received.data(), received.size(), swapped.data());
    std::vector<uint8_t> rows(total, 0);
    decodeRuns(swapped.data(), received.size(), rows.data(), total);
    std::vector<uint16_t> pixels(size_t{w} * h);
    unpackRows(rows.data(), w, h, pixels.data());
    return pixels;
}

std::vector<uint16_t> depthScene(uint32_t w, uint32_t h, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint16_t> pixels(size_t{w} * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const bool hole = (x / 37 + y / 23) % 5 == 0;  // long runs of zeros
            pixels[size_t{y} * w + x] = hole ? 0 : uint16_t((800 + x + (random() % 4)) & 0x3FFF);
        }
    }
    return pixels;
}

TEST(DepthRleDecoding, RoundTripsAtCameraResolutions) {
    const std::pair<uint32_t, uint32_t> sizes[] = {{160, 120}, {320, 240}, {640, 400}, {640, 480}, {1280, 800}};
    for (auto [w, h] : sizes) {
        const auto pixels = depthScene(w, h, w);
        EXPECT_EQ(decode(kxemu::encodeRleDepth(pixels.data(), w, h), w, h), pixels) << w << "x" << h;
    }
}

TEST(DepthRleDecoding, UnpackFollowsTheGroupBitLayout) {
    // One row of four pixels: high bytes, two nibble bytes, one two-bit byte.
    const uint8_t row[] = {0x01, 0x02, 0x03, 0xFF, 0xAB, 0xCD, 0b11'10'01'00};
    uint16_t pixels[4];
    unpackRows(row, 4, 1, pixels);
    EXPECT_EQ(pixels[0], (0x01 << 6) | (3 << 4) | 0xA);
    EXPECT_EQ(pixels[1], (0x02 << 6) | (2 << 4) | 0xB);
    EXPECT_EQ(pixels[2], (0x03 << 6) | (1 << 4) | 0xC);
    EXPECT_EQ(pixels[3], (0xFF << 6) | (0 << 4) | 0xD);
}

TEST(DepthRleDecoding, RunsThatWouldPassTheLimitAreNotWritten) {
    struct Case {
        std::vector<uint8_t> coded;
        size_t limit;
        std::vector<uint8_t> expected;
    } cases[] = {
        {{0x83, 7, 0x82, 9}, 4, {7, 7, 7}},        // the second repeat would pass the limit
        {{0x02, 1, 2, 0x03, 4, 5, 6}, 4, {1, 2}},  // so would the second literal run
        {{0x80, 0x55, 0x02, 1, 2}, 8, {1, 2}},     // 0x80 consumes two bytes, writes nothing
        {{0x00, 0x01, 9}, 8, {9}},                 // an empty literal run consumes only itself
        {{0x85}, 8, {}},                           // a repeat without its byte
        {{0x04, 1, 2}, 8, {}},                     // literals cut short by the end of input
        {{0x84, 3, 0x04, 1, 2}, 8, {3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(c.limit + 16, 0xEE);
        const size_t written = decodeRuns(c.coded.data(), c.coded.size(), out.data(), c.limit);
        ASSERT_EQ(written, c.expected.size());
        EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), out.begin()));
        for (size_t i = written; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << "written past the run at " << i;
    }
}

TEST(DepthRleDecoding, OddInputSizesPairTheLastByteWithZero) {
    const uint8_t in[] = {1, 2, 3};
    uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    swapBytePairs(in, 3, out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 3);
}

TEST(DepthRleDecoding, TruncatedStreamsLeaveTheRestZero) {
    const uint32_t w = 64, h = 8;
    const auto pixels = depthScene(w, h, 3);
    auto coded = kxemu::encodeRleDepth(pixels.data(), w, h);
    coded.resize(coded.size() / 3);
    const auto decoded = decode(coded, w, h);
    EXPECT_EQ(decoded.back(), 0);
    EXPECT_EQ(decoded.front(), pixels.front());
}

TEST(DepthRleDecoding, IncompressibleInputFillingTheWholeBuffer) {
    // Literal runs cost one byte in 127: an image of noise codes to more than the packed size,
    // and a stream as large as the frame buffer still decodes within it.
    const uint32_t w = 128, h = 16;
    std::mt19937 random(11);
    std::vector<uint16_t> pixels(size_t{w} * h);
    for (auto& p : pixels)
        p = uint16_t(random() & 0x3FFF);
    auto coded = kxemu::encodeRleDepth(pixels.data(), w, h);
    ASSERT_LE(coded.size(), size_t{w} * h * 2);
    EXPECT_EQ(decode(coded, w, h), pixels);
    coded.resize(size_t{w} * h * 2, 0x7F);  // junk up to the full buffer after the stream
    EXPECT_EQ(decode(coded, w, h).size(), pixels.size());
}

}  // namespace
}  // namespace libkxsensor::rle
