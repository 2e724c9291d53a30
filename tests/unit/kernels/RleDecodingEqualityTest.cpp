// The run-length decoding steps against the byte-wise ones they replaced, on valid and malformed
// streams: same swapped bytes, same decoded bytes and count, same pixels.
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/stream/processing/DepthRleDecoding.hpp"
#include "kxemu/DepthRleEncoder.hpp"
#include "kxref/ReferenceRleDecoding.hpp"
#include "kxref/SpeckledScene.hpp"

namespace libkxsensor::rle {
namespace {

constexpr uint8_t kUntouched = 0xEE;
constexpr size_t kMayPass = 31;  // bytes after the decoded ones that decodeRuns may overwrite

// Both decoders on one stream, each into its own copy of a buffer of `limit` bytes and a guard.
void expectSameRuns(const std::vector<uint8_t>& stream, size_t limit, const char* what) {
    std::vector<uint8_t> fast(limit + 32, kUntouched), reference(limit + 32, kUntouched);
    const size_t written = decodeRuns(stream.data(), stream.size(), fast.data(), limit);
    const size_t expected = kxref::referenceDecodeRuns(stream.data(), stream.size(), reference.data(), limit);
    ASSERT_EQ(written, expected) << what;
    ASSERT_TRUE(std::equal(fast.begin(), fast.begin() + std::ptrdiff_t(written), reference.begin())) << what;
    for (size_t i = std::min(written + kMayPass, limit); i < fast.size(); ++i) {
        ASSERT_EQ(fast[i], kUntouched) << what << ": written at " << i << " after " << written << " of " << limit;
    }
}

// The whole decoding as the decoder block runs it: swap, runs, zeros where the runs stop, unpack.
template <typename Swap, typename Runs, typename Unpack>
std::vector<uint16_t> decodeFrame(Swap swap, Runs runs, Unpack unpack, const std::vector<uint8_t>& received, uint32_t w,
                                  uint32_t h) {
    const size_t total = size_t{w} * h * 2;
    std::vector<uint8_t> swapped((received.size() + 1) / 2 * 2 + 1, kUntouched);
    swap(received.data(), received.size(), swapped.data());
    std::vector<uint8_t> rows(total, kUntouched);
    const size_t packed = (size_t{w} + w / 2 + w / 4) * h;
    const size_t decoded = runs(swapped.data(), received.size(), rows.data(), total);
    if (decoded < packed) {
        std::fill(rows.begin() + std::ptrdiff_t(decoded), rows.begin() + std::ptrdiff_t(packed), 0);
    }
    std::vector<uint16_t> pixels(size_t{w} * h, 0xEEEE);
    unpack(rows.data(), w, h, pixels.data());
    return pixels;
}

void expectSameFrame(const std::vector<uint8_t>& received, uint32_t w, uint32_t h, const char* what) {
    EXPECT_EQ(decodeFrame(swapBytePairs, decodeRuns, unpackRows, received, w, h),
              decodeFrame(kxref::referenceSwapBytePairs, kxref::referenceDecodeRuns, kxref::referenceUnpackRows,
                          received, w, h))
        << what << " " << w << "x" << h;
}

std::vector<uint16_t> noisyScene(std::mt19937& random, uint32_t w, uint32_t h) {
    std::vector<uint16_t> pixels(size_t{w} * h);
    const uint32_t flat = random() % 4;  // how often a pixel repeats the one before
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = (i > 0 && random() % 4 < flat) ? pixels[i - 1] : uint16_t(random() & 0x3FFF);
    }
    return pixels;
}

TEST(RleDecodingEquality, SwapsEveryLengthTheSame) {
    std::mt19937 random(5);
    for (size_t n = 0; n < 140; ++n) {
        std::vector<uint8_t> in(n);
        for (auto& b : in)
            b = uint8_t(random());
        std::vector<uint8_t> fast(n + 2, kUntouched), reference(n + 2, kUntouched);
        swapBytePairs(in.data(), n, fast.data());
        kxref::referenceSwapBytePairs(in.data(), n, reference.data());
        EXPECT_EQ(fast, reference) << n;
    }
}

TEST(RleDecodingEquality, ValidStreamsAtEverySize) {
    std::mt19937 random(7);
    const std::pair<uint32_t, uint32_t> sizes[] = {{4, 1},  {8, 3},   {12, 5},  {16, 2},  {20, 7},  {36, 9},
                                                   {64, 4}, {100, 6}, {132, 3}, {640, 4}, {1280, 2}};
    for (auto [w, h] : sizes) {
        const std::vector<uint8_t> coded = kxemu::encodeRleDepth(noisyScene(random, w, h).data(), w, h);
        expectSameFrame(coded, w, h, "noise");
        std::vector<uint8_t> swapped(coded.size() + 1);
        kxref::referenceSwapBytePairs(coded.data(), coded.size(), swapped.data());
        swapped.resize(coded.size());
        expectSameRuns(swapped, size_t{w} * h * 2, "noise");
        expectSameRuns(swapped, size_t{w} * h, "noise, limit cut in half");
    }
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{640, 480}, {1280, 800}}) {
        const std::vector<uint8_t> coded = kxemu::encodeRleDepth(kxref::speckledScene(w, h).data(), w, h);
        expectSameFrame(coded, w, h, "speckled scene");
    }
}

// Rows of repeats that fit 16 bytes, ended after every count by each kind of run, taken four
// or fewer at a time.
TEST(RleDecodingEquality, RowsOfShortRepeatsEndedAfterEveryCount) {
    std::mt19937 random(11);
    const std::vector<uint8_t> endings[] = {{0x01, 0x5A}, {0x03, 1, 2, 3}, {0x00},
                                            {0x80, 0x77}, {0x91, 0x66},    {0xE4, 0x55}};
    std::vector<uint8_t> stream;
    for (int round = 0; round < 3; ++round) {
        for (size_t count = 0; count <= 9; ++count) {
            for (const std::vector<uint8_t>& ending : endings) {
                for (size_t k = 0; k < count; ++k) {
                    stream.push_back(uint8_t(0x80 + random() % 17));
                    stream.push_back(uint8_t(random()));
                }
                stream.insert(stream.end(), ending.begin(), ending.end());
            }
        }
    }
    const size_t decoded =
        kxref::referenceDecodeRuns(stream.data(), stream.size(), std::vector<uint8_t>(1 << 16).data(), 1 << 16);
    for (size_t limit : {decoded, decoded - 1, decoded / 2, decoded + 100}) {
        expectSameRuns(stream, limit, "rows of short repeats");
    }
}

TEST(RleDecodingEquality, MalformedStreams) {
    std::mt19937 random(9);
    for (int round = 0; round < 300; ++round) {
        const uint32_t w = 4 * (1 + random() % 40) + (round % 5 == 0 ? random() % 4 : 0);
        const uint32_t h = 1 + random() % 12;
        std::vector<uint8_t> stream;
        switch (round % 4) {
        case 0:  // random bytes of any length, up to twice the frame
            stream.resize(random() % (size_t{w} * h * 4 + 1));
            for (auto& b : stream)
                b = uint8_t(random());
            break;
        case 1:  // a valid stream cut anywhere
            stream = kxemu::encodeRleDepth(noisyScene(random, w, h).data(), w, h);
            stream.resize(random() % (stream.size() + 1));
            break;
        case 2:  // long runs only: the output fills long before the input ends
            stream.resize(size_t{w} * h);
            for (size_t i = 0; i < stream.size(); ++i)
                stream[i] = i % 2 == 0 ? uint8_t(0x80 | (100 + random() % 28)) : uint8_t(random());
            break;
        default:  // empty runs and short literals among valid ones
            stream = kxemu::encodeRleDepth(noisyScene(random, w, h).data(), w, h);
            for (int k = 0; k < 20 && !stream.empty(); ++k)
                stream[random() % stream.size()] = uint8_t(random() % 2 == 0 ? 0x80 : random() % 4);
            break;
        }
        expectSameFrame(stream, w, h, "malformed");
        const size_t limits[] = {0, 1, 15, 16, 17, 143, 144, 145, 159, 160, 161, size_t{w} * h * 2};
        for (size_t limit : limits) {
            expectSameRuns(stream, limit, "malformed");
        }
    }
}

TEST(RleDecodingEquality, UnpacksEveryWidth) {
    std::mt19937 random(13);
    for (uint32_t w = 1; w <= 140; ++w) {  // every tail after one and two groups of 64
        const uint32_t h = 1 + random() % 4;
        std::vector<uint8_t> rows((size_t{w} + w / 2 + w / 4) * h);
        for (auto& b : rows)
            b = uint8_t(random());
        std::vector<uint16_t> fast(size_t{w} * h, 0xEEEE), reference(size_t{w} * h, 0xEEEE);
        unpackRows(rows.data(), w, h, fast.data());
        kxref::referenceUnpackRows(rows.data(), w, h, reference.data());
        EXPECT_EQ(fast, reference) << w;
    }
}

}  // namespace
}  // namespace libkxsensor::rle
