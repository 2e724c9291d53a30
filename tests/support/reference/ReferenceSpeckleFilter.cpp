// The breadth-first speckle filter: region growing over the scratch buffer, small regions zeroed.
#include "kxref/ReferenceSpeckleFilter.hpp"

#include <cstdlib>
#include <cstring>

namespace kxref {

namespace {

// Scratch layout, 9 bytes per pixel: a queue of (pixel index, column) pairs, 8 bytes each, so
// that no division is needed per pixel; then one visited flag per pixel.
class RegionScratch {
public:
    struct Entry {
        uint32_t pixel;
        uint32_t column;
    };

    RegionScratch(uint8_t* scratch, size_t pixels) : queue_(scratch), visited_(scratch + pixels * sizeof(Entry)) {
        std::memset(visited_, 0, pixels);
    }

    bool visited(uint32_t pixel) const { return visited_[pixel] != 0; }

    void push(uint32_t slot, uint32_t pixel, uint32_t column) {
        visited_[pixel] = 1;
        const Entry entry{pixel, column};
        std::memcpy(queue_ + size_t{slot} * sizeof(Entry), &entry, sizeof(Entry));
    }
    Entry at(uint32_t slot) const {
        Entry entry;
        std::memcpy(&entry, queue_ + size_t{slot} * sizeof(Entry), sizeof(Entry));
        return entry;
    }

private:
    uint8_t* queue_;
    uint8_t* visited_;
};

}  // namespace

int32_t referenceSoftfilter(uint8_t* scratch, uint16_t* depth, int32_t width, int32_t height, int32_t maxDiff,
                            int32_t maxSpeckleSize, int32_t /*reserved*/) {
    if (scratch == nullptr || depth == nullptr || width <= 0 || height <= 0 || maxSpeckleSize <= 0) {
        return 0;
    }
    const size_t pixels = size_t(width) * size_t(height);
    if (pixels > UINT32_MAX) {
        return 0;
    }
    RegionScratch region(scratch, pixels);
    const uint32_t w = uint32_t(width);
    const int32_t limit = maxDiff < 0 ? 0 : maxDiff;
    int32_t cleared = 0;

    for (uint32_t seed = 0; seed < pixels; ++seed) {
        if (depth[seed] == 0 || region.visited(seed)) {
            continue;
        }
        // Breadth-first walk; the region's pixels end up in queue slots [0, tail).
        uint32_t head = 0;
        uint32_t tail = 0;
        region.push(tail++, seed, seed % w);
        while (head < tail) {
            const auto [pixel, x] = region.at(head++);
            const int32_t value = depth[pixel];
            auto visit = [&](uint32_t next, uint32_t column) {
                if (depth[next] != 0 && !region.visited(next) && std::abs(int32_t(depth[next]) - value) <= limit) {
                    region.push(tail++, next, column);
                }
            };
            if (x > 0)
                visit(pixel - 1, x - 1);
            if (x + 1 < w)
                visit(pixel + 1, x + 1);
            if (pixel >= w)
                visit(pixel - w, x);
            if (pixel + w < pixels)
                visit(pixel + w, x);
        }
        if (tail <= uint32_t(maxSpeckleSize)) {
            for (uint32_t slot = 0; slot < tail; ++slot) {
                depth[region.at(slot).pixel] = 0;
            }
            cleared += int32_t(tail);
        }
    }
    return cleared;
}

}  // namespace kxref
