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
using speckle::RowPairMasks;
using speckle::RunForest;

constexpr uint32_t kBlock = 64;

uint64_t bitsUpTo(uint32_t bit) { return bit == 63 ? ~uint64_t{0} : (uint64_t{2} << bit) - 1; }
uint64_t bitsBelow(uint32_t bit) { return (uint64_t{1} << bit) - 1; }

// Walks the runs of one row (maximal stretches of joined pixels) in order, 64 pixels at a time:
// `masksOf(x0, count)` gives a block's masks, `block(masks)` sees them first, then
// `run(from, to)` each run whose end lies in the block, once its end is known.
template <typename MasksOf, typename Block, typename Run>
void walkRuns(uint32_t w, MasksOf&& masksOf, Block&& block, Run&& run) {
    bool open = false;
    uint32_t openFrom = 0;
    for (uint32_t x0 = 0; x0 < w; x0 += kBlock) {
        const uint32_t count = std::min(kBlock, w - x0);
        const auto masks = masksOf(x0, count);
        block(masks);
        const RowMasks& here = masks;
        const uint64_t valid = count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
        const uint64_t ends = (~here.nonZero | here.runStart) & valid;  // pixels that continue no run
        if (open && ends != 0) {
            run(openFrom, x0 + uint32_t(std::countr_zero(ends)));
            open = false;
        }
        for (uint64_t starts = here.runStart; starts != 0; starts &= starts - 1) {
            const uint32_t bit = uint32_t(std::countr_zero(starts));
            const uint64_t after = ends & ~bitsUpTo(bit);
            if (after != 0) {
                run(x0 + bit, x0 + uint32_t(std::countr_zero(after)));
            } else {
                open = true;
                openFrom = x0 + bit;
            }
        }
    }
    if (open) {
        run(openFrom, w);
    }
}

// Counts down the runs started up to and including the bits of `upTo`.
void passStarts(uint64_t& starts, uint64_t upTo, uint32_t& run) {
    while ((starts & upTo) != 0) {
        ++run;
        starts &= starts - 1;
    }
}

// Unites the runs of a block with the runs above that they join. `current` and `above` are the
// runs holding the pixel before the block, in this row and the row above; both move past the
// block's runs.
void uniteWithAbove(const RowPairMasks& masks, RunForest& forest, uint32_t& current, uint32_t& above) {
    uint64_t starts = masks.runStart;
    uint64_t aboveStarts = masks.aboveRunStart;
    const uint64_t boundaries = starts | aboveStarts;
    uint64_t joined = masks.joinsAbove;
    while (joined != 0) {
        // Every joined pixel up to the next run boundary pairs the same two runs.
        const uint32_t bit = uint32_t(std::countr_zero(joined));
        const uint64_t upTo = bitsUpTo(bit);
        passStarts(starts, upTo, current);
        passStarts(aboveStarts, upTo, above);
        forest.unite(current, above);
        const uint64_t later = boundaries & ~upTo;
        if (later == 0) {
            break;
        }
        joined &= ~bitsBelow(uint32_t(std::countr_zero(later)));
    }
    passStarts(starts, ~uint64_t{0}, current);
    passStarts(aboveStarts, ~uint64_t{0}, above);
}

// First pass: numbers the runs of every row, counts their pixels and unites each with the runs
// above it that it joins.
void labelRuns(const uint16_t* depth, uint32_t w, uint32_t h, const NeighbourMasks& masks, RunForest& forest) {
    uint32_t counted = 0;
    walkRuns(
        w, [&](uint32_t x0, uint32_t count) { return masks.row(depth, x0, count); },
        [&](const RowMasks& here) {
            for (uint64_t starts = here.runStart; starts != 0; starts &= starts - 1) {
                forest.add();
            }
        },
        [&](uint32_t from, uint32_t to) { forest.grow(counted++, to - from); });
    uint32_t aboveFirst = 0;
    for (uint32_t y = 1; y < h; ++y) {
        const uint16_t* row = depth + size_t{y} * w;
        const uint32_t rowFirst = forest.count();
        uint32_t current = rowFirst - 1;
        uint32_t above = aboveFirst - 1;
        walkRuns(
            w, [&](uint32_t x0, uint32_t count) { return masks.rowPair(row, row - w, x0, count); },
            [&](const RowPairMasks& pair) {
                for (uint64_t starts = pair.runStart; starts != 0; starts &= starts - 1) {
                    forest.add();
                }
                uniteWithAbove(pair, forest, current, above);
            },
            [&](uint32_t from, uint32_t to) { forest.grow(counted++, to - from); });
        aboveFirst = rowFirst;
    }
}

// Second pass: walks the runs again in the same order and zeroes those of small regions. A run
// is zeroed once its end is seen, after the masks that read its last pixel.
int32_t clearSmallRuns(uint16_t* depth, uint32_t w, uint32_t h, const NeighbourMasks& masks, RunForest& forest,
                       uint32_t maxSize) {
    int32_t cleared = 0;
    uint32_t run = 0;
    for (uint32_t y = 0; y < h; ++y) {
        uint16_t* row = depth + size_t{y} * w;
        walkRuns(
            w, [&](uint32_t x0, uint32_t count) { return masks.row(row, x0, count); }, [](const RowMasks&) {},
            [&](uint32_t from, uint32_t to) {
                if (forest.regionSize(run++) <= maxSize) {
                    std::fill(row + from, row + to, uint16_t{0});
                    cleared += int32_t(to - from);
                }
            });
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
