#include "platform/postfilter/SpeckleFilter.hpp"

#include <cstdlib>
#include <cstring>

namespace libkxsensor {

namespace {

// Scratch layout: a queue of pixel indices (4 bytes per pixel), then one visited flag per pixel.
class RegionScratch {
public:
    RegionScratch(uint8_t* scratch, size_t pixels) : queue_(scratch), visited_(scratch + pixels * 4) {
        std::memset(visited_, 0, pixels);
    }

    bool visited(uint32_t pixel) const { return visited_[pixel] != 0; }
    void visit(uint32_t pixel) { visited_[pixel] = 1; }

    uint32_t at(uint32_t slot) const {
        uint32_t pixel;
        std::memcpy(&pixel, queue_ + size_t{slot} * 4, 4);
        return pixel;
    }
    void put(uint32_t slot, uint32_t pixel) { std::memcpy(queue_ + size_t{slot} * 4, &pixel, 4); }

private:
    uint8_t* queue_;
    uint8_t* visited_;
};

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
        region.visit(seed);
        region.put(tail++, seed);
        while (head < tail) {
            const uint32_t pixel = region.at(head++);
            const uint32_t x = pixel % w;
            const int32_t value = depth[pixel];
            const uint32_t neighbours[4] = {x > 0 ? pixel - 1 : pixel, x + 1 < w ? pixel + 1 : pixel,
                                            pixel >= w ? pixel - w : pixel, pixel + w < pixels ? pixel + w : pixel};
            for (uint32_t next : neighbours) {
                if (next == pixel || depth[next] == 0 || region.visited(next) ||
                    std::abs(int32_t(depth[next]) - value) > limit) {
                    continue;
                }
                region.visit(next);
                region.put(tail++, next);
            }
        }
        if (tail <= uint32_t(maxSpeckleSize)) {
            for (uint32_t slot = 0; slot < tail; ++slot) {
                depth[region.at(slot)] = 0;
            }
            cleared += int32_t(tail);
        }
    }
    return cleared;
}

}  // namespace libkxsensor
