// Fuzzes the speckle filter with images of any size and limits, against the breadth-first
// filter it replaced: any difference in the image or the count stops the fuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kxref/ReferenceSpeckleFilter.hpp"
#include "platform/postfilter/SpeckleFilter.hpp"

// Input: width, height (one byte each), max difference, max speckle size (two bytes each), then
// the depth pixels; a short image is padded with zeros.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) {
        return 0;
    }
    const int32_t width = data[0] % 97;
    const int32_t height = data[1] % 61;
    const int32_t maxDiff = int16_t(data[2] | data[3] << 8);
    const int32_t maxSpeckle = int16_t(data[4] | data[5] << 8);
    std::vector<uint16_t> depth(size_t(width) * size_t(height));
    if (depth.empty()) {
        return 0;
    }
    std::memcpy(depth.data(), data + 6, std::min(size - 6, depth.size() * 2));
    std::vector<uint16_t> reference = depth;
    std::vector<uint8_t> scratch(depth.size() * 9);
    const int32_t cleared =
        libkxsensor::softfilter(scratch.data(), depth.data(), width, height, maxDiff, maxSpeckle, 0);
    const int32_t expected =
        kxref::referenceSoftfilter(scratch.data(), reference.data(), width, height, maxDiff, maxSpeckle, 0);
    if (cleared != expected || depth != reference) {
        std::abort();
    }
    return 0;
}
