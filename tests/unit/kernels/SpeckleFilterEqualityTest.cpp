// The speckle filter against the breadth-first one it replaced: same image, same count.
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "kxref/ReferenceSpeckleFilter.hpp"
#include "kxref/SpeckledScene.hpp"
#include "platform/postfilter/SpeckleFilter.hpp"

namespace libkxsensor {
namespace {

struct Outcome {
    std::vector<uint16_t> depth;
    int32_t cleared;
};

template <typename Filter>
Outcome run(Filter filter, std::vector<uint16_t> depth, int w, int h, int maxDiff, int maxSize) {
    std::vector<uint8_t> scratch(depth.size() * 9, 0x5A);
    const int32_t cleared = filter(scratch.data(), depth.data(), w, h, maxDiff, maxSize, 0);
    return Outcome{std::move(depth), cleared};
}

void expectSameAsReference(const std::vector<uint16_t>& depth, int w, int h, int maxDiff, int maxSize) {
    const Outcome fast = run(softfilter, depth, w, h, maxDiff, maxSize);
    const Outcome reference = run(kxref::referenceSoftfilter, depth, w, h, maxDiff, maxSize);
    EXPECT_EQ(fast.cleared, reference.cleared) << w << "x" << h << " diff " << maxDiff << " size " << maxSize;
    EXPECT_TRUE(fast.depth == reference.depth) << w << "x" << h << " diff " << maxDiff << " size " << maxSize;
}

// Patches of nearby codes around random levels (some above 0x7FFF, some near 0 and 0xFFFF),
// holes and single odd pixels, so that regions of every size touch each other and the borders.
std::vector<uint16_t> randomScene(std::mt19937& random, int w, int h) {
    const uint16_t levels[] = {1, 300, 0x7FF8, 0x8003, 0xC000, 0xFFFF};
    std::vector<uint16_t> depth(size_t(w) * h);
    const int patch = 1 + int(random() % 9);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::mt19937 cell(uint32_t((y / patch) * 7919 + (x / patch)) ^ uint32_t(random() % 3 == 0));
            const int level = levels[cell() % 6];
            const int noise = int(random() % 9) - 4;
            const uint32_t kind = random() % 16;
            int value = kind == 0 ? 0 : kind == 1 ? int(random() % 0x10000) : level + noise;
            depth[size_t(y) * w + x] = uint16_t(std::clamp(value, 0, 0xFFFF));
        }
    }
    return depth;
}

TEST(SpeckleFilterEquality, RandomScenesOfEverySizeAndLimit) {
    std::mt19937 random(11);
    const int maxDiffs[] = {-5, 0, 1, 3, 8, 0x7FFF, 0xFFFF, 100000};
    const int maxSizes[] = {0, -1, 1, 2, 7, 40, 1000000};
    for (int round = 0; round < 400; ++round) {
        // One-pixel rows and columns, rows shorter and longer than a 64-pixel block.
        const int w = round % 10 == 0 ? 1 : 1 + int(random() % (round % 3 == 0 ? 200 : 40));
        const int h = round % 10 == 5 ? 1 : 1 + int(random() % 40);
        const std::vector<uint16_t> depth = randomScene(random, w, h);
        expectSameAsReference(depth, w, h, maxDiffs[random() % 8], maxSizes[random() % 7]);
    }
}

TEST(SpeckleFilterEquality, SpeckledScenesAtCameraResolutions) {
    const std::pair<int, int> sizes[] = {{640, 480}, {1280, 800}};
    for (auto [w, h] : sizes) {
        const std::vector<uint16_t> scene = kxref::speckledScene(uint32_t(w), uint32_t(h));
        expectSameAsReference(scene, w, h, 4, w == 640 ? 480 : 1920);
        expectSameAsReference(scene, w, h, 16, 960);
    }
}

TEST(SpeckleFilterEquality, RegionsAlongTheBordersAndAcrossBlocks) {
    // A frame of one code around the border, a region snaking across 64-pixel blocks, single
    // pixels in the corners: each size limit clears a different set.
    const int w = 131, h = 9;
    std::vector<uint16_t> depth(size_t(w) * h, 0);
    for (int x = 0; x < w; ++x) {
        depth[size_t(x)] = depth[size_t(h - 1) * w + x] = 0x9000;
    }
    for (int y = 0; y < h; ++y) {
        depth[size_t(y) * w] = depth[size_t(y) * w + w - 1] = 0x9000;
    }
    for (int x = 2; x < w - 2; ++x) {
        depth[size_t(2 + (x / 63) % 2 * 4) * w + x] = uint16_t(500 + x % 3);
    }
    for (int y = 2; y < 7; ++y) {
        depth[size_t(y) * w + 63] = depth[size_t(y) * w + 126] = 501;
    }
    depth[size_t(w) + 1] = depth[size_t(2 * w - 2)] = 7;
    for (int maxSize : {1, 5, 200, 400}) {
        for (int maxDiff : {0, 2}) {
            expectSameAsReference(depth, w, h, maxDiff, maxSize);
        }
    }
}

}  // namespace
}  // namespace libkxsensor
