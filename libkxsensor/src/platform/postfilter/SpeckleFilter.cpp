// The speckle filter: runs of joined pixels per row, united with the runs above, small regions zeroed.
#include "platform/postfilter/SpeckleFilter.hpp"

#include <algorithm>
#include <bit>

#include "platform/postfilter/NeighbourMasks.hpp"
#include "platform/postfilter/RunForest.hpp"

namespace libkxsensor {

namespace {

using speckle::NeighbourMasks;
using speckle::RowMasks;
using speckle::RunForest;

constexpr uint32_t kBlock = 64;

uint64_t bitsUpTo(uint32_t bit) { return bit == 63 ? ~uint64_t{0} : (uint64_t{2} << bit) - 1; }
uint64_t bitsBelow(uint32_t bit) { return (uint64_t{1} << bit) - 1; }

// First pass: numbers the runs of every row (maximal stretches of joined pixels), counts their
// pixels and unites each with the runs above it that it joins.
void labelRuns(const uint16_t* depth, uint32_t w, uint32_t h, const NeighbourMasks& masks, RunForest& forest) {
    uint32_t aboveFirst = 0;
    for (uint32_t y = 0; y < h; ++y) {
        const uint16_t* row = depth + size_t{y} * w;
        const uint16_t* above = y > 0 ? row - w : nullptr;
        const uint32_t rowFirst = forest.count();
        // The run holding the pixel before the block, in this row and the row above (one
        // less than the row's first run before any).
        uint32_t current = rowFirst - 1;
        uint32_t aboveCurrent = aboveFirst - 1;
        uint32_t open = 0;
        uint32_t openPixels = 0;
        uint32_t lastA = UINT32_MAX, lastB = UINT32_MAX;
        for (uint32_t x0 = 0; x0 < w; x0 += kBlock) {
            const uint32_t count = std::min(kBlock, w - x0);
            const RowMasks here = masks.row(row, x0, count);
            uint64_t pixels = here.nonZero;
            for (uint64_t starts = here.runStart; starts != 0; starts &= starts - 1) {
                const uint32_t bit = uint32_t(std::countr_zero(starts));
                openPixels += uint32_t(std::popcount(pixels & bitsBelow(bit)));
                pixels &= ~bitsBelow(bit);
                if (openPixels != 0) {
                    forest.grow(open, openPixels);
                }
                open = forest.add();
                openPixels = 0;
            }
            openPixels += uint32_t(std::popcount(pixels));
            if (above != nullptr) {
                const uint64_t aboveStarts = masks.row(above, x0, count).runStart;
                const uint64_t boundaries = here.runStart | aboveStarts;
                uint64_t joined = masks.joinsAbove(row, above, x0, count);
                while (joined != 0) {
                    // Every joined pixel up to the next run boundary pairs the same two runs.
                    const uint32_t bit = uint32_t(std::countr_zero(joined));
                    const uint64_t upTo = bitsUpTo(bit);
                    const uint32_t a = current + uint32_t(std::popcount(here.runStart & upTo));
                    const uint32_t b = aboveCurrent + uint32_t(std::popcount(aboveStarts & upTo));
                    if (a != lastA || b != lastB) {
                        forest.unite(a, b);
                        lastA = a;
                        lastB = b;
                    }
                    const uint64_t later = boundaries & ~upTo;
                    if (later == 0) {
                        break;
                    }
                    joined &= ~bitsBelow(uint32_t(std::countr_zero(later)));
                }
                aboveCurrent += uint32_t(std::popcount(aboveStarts));
            }
            current += uint32_t(std::popcount(here.runStart));
        }
        if (openPixels != 0) {
            forest.grow(open, openPixels);
        }
        aboveFirst = rowFirst;
    }
}

// Second pass: walks the runs again in the same order and zeroes those of small regions. A run
// is zeroed once its end is seen, after the masks that read its last pixel.
int32_t clearSmallRuns(uint16_t* depth, uint32_t w, uint32_t h, const NeighbourMasks& masks, RunForest& forest,
                       uint32_t maxSize) {
    int32_t cleared = 0;
    uint32_t run = 0;
    auto clear = [&](uint16_t* row, uint32_t from, uint32_t to) {
        std::fill(row + from, row + to, uint16_t{0});
        cleared += int32_t(to - from);
    };
    for (uint32_t y = 0; y < h; ++y) {
        uint16_t* row = depth + size_t{y} * w;
        bool clearing = false;
        uint32_t clearFrom = 0;
        for (uint32_t x0 = 0; x0 < w; x0 += kBlock) {
            const uint32_t count = std::min(kBlock, w - x0);
            const RowMasks here = masks.row(row, x0, count);
            const uint64_t valid = count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
            const uint64_t ends = (~here.nonZero | here.runStart) & valid;  // pixels that continue no run
            if (clearing && ends != 0) {
                clear(row, clearFrom, x0 + uint32_t(std::countr_zero(ends)));
                clearing = false;
            }
            for (uint64_t starts = here.runStart; starts != 0; starts &= starts - 1) {
                const uint32_t bit = uint32_t(std::countr_zero(starts));
                if (forest.regionSize(run++) > maxSize) {
                    continue;
                }
                const uint64_t after = ends & ~bitsUpTo(bit);
                if (after != 0) {
                    clear(row, x0 + bit, x0 + uint32_t(std::countr_zero(after)));
                } else {
                    clearing = true;
                    clearFrom = x0 + bit;
                }
            }
        }
        if (clearing) {
            clear(row, clearFrom, w);
        }
    }
    return cleared;
}

}  // namespace

int32_t softfilter(uint8_t* scratch, uint16_t* depth, int32_t width, int32_t height, int32_t maxDiff,
                   int32_t maxSpeckleSize, int32_t /*reserved*/) {
    if (scratch == nullptr || depth == nullptr || width <= 0 || height <= 0 || maxSpeckleSize <= 0) {
        return 0;
    }
    const size_t pixels = size_t(width) * size_t(height);
    if (pixels > UINT32_MAX) {
        return 0;
    }
    // At most one run per pixel: 8 of the scratch buffer's 9 bytes per pixel.
    RunForest forest(scratch, pixels);
    const NeighbourMasks masks(uint16_t(std::clamp(maxDiff, 0, 0xFFFF)));
    const uint32_t w = uint32_t(width);
    const uint32_t h = uint32_t(height);
    labelRuns(depth, w, h, masks, forest);
    if (!forest.flatten(uint32_t(maxSpeckleSize))) {
        return 0;
    }
    return clearSmallRuns(depth, w, h, masks, forest, uint32_t(maxSpeckleSize));
}

}  // namespace libkxsensor
