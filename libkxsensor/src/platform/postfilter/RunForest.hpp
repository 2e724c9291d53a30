#pragma once

// The speckle filter's union-find over the runs of an image, kept in the scratch buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace libkxsensor::speckle {

// Runs are numbered in raster order. Each run has a parent (a run of a lower number, or itself
// for the root of its region) and, at a root, the pixel count of the region. Two arrays of
// `capacity` 32-bit entries at the start of the scratch buffer, read and written by memcpy so
// that the buffer needs no alignment.
class RunForest {
public:
    RunForest(uint8_t* scratch, size_t capacity) : parents_(scratch), sizes_(scratch + capacity * 4) {}

    uint32_t add() {
        const uint32_t run = count_++;
        set(parents_, run, run);
        set(sizes_, run, 0);
        return run;
    }
    uint32_t count() const { return count_; }

    uint32_t root(uint32_t run) {
        uint32_t parent = get(parents_, run);
        while (parent != run) {
            const uint32_t grandparent = get(parents_, parent);
            set(parents_, run, grandparent);  // path halving
            run = grandparent;
            parent = get(parents_, run);
        }
        return run;
    }

    void grow(uint32_t run, uint32_t pixels) {
        const uint32_t top = root(run);
        set(sizes_, top, get(sizes_, top) + pixels);
    }

    void unite(uint32_t a, uint32_t b) {
        uint32_t rootA = root(a);
        uint32_t rootB = root(b);
        if (rootA == rootB) {
            return;
        }
        if (rootA > rootB) {
            std::swap(rootA, rootB);
        }
        set(parents_, rootB, rootA);
        set(sizes_, rootA, get(sizes_, rootA) + get(sizes_, rootB));
    }

    // Points every run at its root directly; afterwards regionSize() is a look-up. Returns
    // whether any region has at most `maxSize` pixels.
    bool flatten(uint32_t maxSize) {
        bool small = false;
        for (uint32_t run = 0; run < count_; ++run) {
            const uint32_t parent = get(parents_, run);
            if (parent == run) {
                small |= get(sizes_, run) <= maxSize;
            } else {
                set(parents_, run, get(parents_, parent));  // the parent is already flat
            }
        }
        return small;
    }
    uint32_t regionSize(uint32_t run) const { return get(sizes_, get(parents_, run)); }

private:
    static uint32_t get(const uint8_t* array, uint32_t index) {
        uint32_t value;
        std::memcpy(&value, array + size_t{index} * 4, 4);
        return value;
    }
    static void set(uint8_t* array, uint32_t index, uint32_t value) {
        std::memcpy(array + size_t{index} * 4, &value, 4);
    }

    uint8_t* parents_;
    uint8_t* sizes_;
    uint32_t count_ = 0;
};

}  // namespace libkxsensor::speckle
