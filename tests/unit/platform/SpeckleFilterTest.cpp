// The speckle filter against a reference, at the size limit, and within its scratch buffer.
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/postfilter/SpeckleFilter.hpp"

namespace libkxsensor {
namespace {

// Reference: union-find over 4-neighbours, then clear every small set.
std::vector<uint16_t> referenceFilter(std::vector<uint16_t> depth, int w, int h, int maxDiff, int maxSize) {
    // Every pixel starts as a set of its own, named by its index in the image.
    std::vector<int> parent(depth.size());
    std::iota(parent.begin(), parent.end(), 0);
    // Follows the links to the root and shortens the chain on the way by pointing each visited
    // pixel at its grandparent.
    auto find = [&parent](int i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    // A zero pixel has no depth and joins nothing, so it also separates regions. A difference
    // equal to maxDiff still joins.
    auto join = [&](int a, int b) {
        if (depth[a] && depth[b] && std::abs(int(depth[a]) - int(depth[b])) <= maxDiff)
            parent[find(a)] = find(b);
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Looking only right and down meets each pair of neighbours once, and the bounds keep
            // the last column from joining the next row.
            if (x + 1 < w)
                join(y * w + x, y * w + x + 1);
            if (y + 1 < h)
                join(y * w + x, (y + 1) * w + x);
        }
    }
    // Sizes are counted per root after the last join, because a root found earlier could still
    // have become part of another set.
    std::vector<int> size(depth.size(), 0);
    for (size_t i = 0; i < depth.size(); ++i)
        ++size[find(int(i))];
    for (size_t i = 0; i < depth.size(); ++i) {
        if (depth[i] && size[find(int(i))] <= maxSize)
            depth[i] = 0;
    }
    return depth;
}

// Takes the image by value, so the caller's copy stays unchanged for the comparison. The scratch
// buffer has nine bytes per pixel and is filled with 0xAB, so a filter that relied on zeroed
// memory would give itself away.
std::vector<uint16_t> filtered(std::vector<uint16_t> depth, int w, int h, int maxDiff, int maxSize) {
    std::vector<uint8_t> scratch(size_t(w) * h * 9, 0xAB);
    softfilter(scratch.data(), depth.data(), w, h, maxDiff, maxSize, 0);
    return depth;
}

// A flat background with a blob of `blobSize` pixels whose value differs by `step` from the background.
std::vector<uint16_t> imageWithBlob(int w, int h, int blobSize, int step) {
    // The blob is a run in row 2 from column 2 on. It must not exceed w - 2 pixels, or it would
    // continue in the next row as a separate piece.
    std::vector<uint16_t> depth(size_t(w) * h, 1000);
    for (int i = 0; i < blobSize; ++i)
        depth[size_t(2 * w + 2 + i)] = uint16_t(1000 + step);
    return depth;
}

TEST(SpeckleFilter, RegionsAtBelowAndAboveTheSizeLimit) {
    struct Case {
        int blobSize;
        int step;
        bool cleared;
    } cases[] = {
        {4, 50, true},   // below the limit
        {5, 50, true},   // at the limit
        {6, 50, false},  // above the limit
        {3, 16, false},  // difference at the maximum joins the background
        {3, 17, true},   // difference above the maximum separates it
    };
    for (const Case& c : cases) {
        // The largest difference is 16 and the size limit 5. A step of 50 isolates the blob, so 4
        // and 5 pixels are cleared and 6 stay. With 3 pixels, a step of 16 joins the large
        // background and 17 does not.
        const auto out = filtered(imageWithBlob(16, 8, c.blobSize, c.step), 16, 8, 16, 5);
        EXPECT_EQ(out[2 * 16 + 2] == 0, c.cleared) << c.blobSize << " " << c.step;
        EXPECT_EQ(out[0], 1000);
    }
}

TEST(SpeckleFilter, MatchesTheReferenceOnRandomImages) {
    // The fixed seed yields the same images on each run, so a reported round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const int w = 8 + int(random() % 40);
        const int h = 4 + int(random() % 30);
        std::vector<uint16_t> depth(size_t(w) * h);
        // About one pixel in five is a hole. The others lie in 500 to 559, close enough for a
        // maxDiff of 0 to 19 to produce both joined and separate regions.
        for (auto& v : depth)
            v = (random() % 5 == 0) ? 0 : uint16_t(500 + random() % 60);
        const int maxDiff = int(random() % 20);
        const int maxSize = int(random() % 30) + 1;
        EXPECT_EQ(filtered(depth, w, h, maxDiff, maxSize), referenceFilter(depth, w, h, maxDiff, maxSize))
            << "round " << round;
    }
}

TEST(SpeckleFilter, NoOpCases) {
    const auto image = imageWithBlob(16, 8, 3, 50);
    // The blob of 3 pixels would be cleared at a limit of 5, so the unchanged image shows that a
    // limit of 0 switches the filter off.
    EXPECT_EQ(filtered(image, 16, 8, 16, 0), image);  // no size limit
    std::vector<uint16_t> zeros(16 * 8, 0);
    EXPECT_EQ(filtered(zeros, 16, 8, 16, 5), zeros);
    std::vector<uint8_t> scratch(16 * 8 * 9);
    auto copy = image;
    // A null buffer or a size that is not positive makes the call return 0 before it touches the
    // image, which the last check confirms.
    EXPECT_EQ(softfilter(nullptr, copy.data(), 16, 8, 16, 5, 0), 0);
    EXPECT_EQ(softfilter(scratch.data(), nullptr, 16, 8, 16, 5, 0), 0);
    EXPECT_EQ(softfilter(scratch.data(), copy.data(), 0, 8, 16, 5, 0), 0);
    EXPECT_EQ(softfilter(scratch.data(), copy.data(), 16, -1, 16, 5, 0), 0);
    EXPECT_EQ(copy, image);
}

TEST(SpeckleFilter, StaysInsideItsScratchBuffer) {
    const int w = 33, h = 7;
    std::vector<uint16_t> depth(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        // Neighbours differ by 40 with only 4 allowed, so each of the 33 * 7 = 231 pixels is its
        // own region, the highest number of regions an image of this size can have.
        for (int x = 0; x < w; ++x)
            depth[size_t(y * w + x)] = uint16_t(100 + ((x + y) % 2) * 40);  // single pixels
    }
    // The last 64 bytes lie beyond the nine per pixel and act as a guard: a write past the end
    // changes their 0xCD.
    std::vector<uint8_t> scratch(size_t(w) * h * 9 + 64, 0xCD);
    softfilter(scratch.data(), depth.data(), w, h, 4, 1, 0);
    for (size_t i = size_t(w) * h * 9; i < scratch.size(); ++i)
        ASSERT_EQ(scratch[i], 0xCD);
    // All 231 pixels must be cleared, which shows that the filter really worked through every
    // region while the guard stayed intact.
    EXPECT_EQ(std::count(depth.begin(), depth.end(), 0), w * h);
}

}  // namespace
}  // namespace libkxsensor
