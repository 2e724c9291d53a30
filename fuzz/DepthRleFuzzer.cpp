// Fuzzes the run-length depth decoding steps on buffers of exactly the sizes they need.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/processing/DepthRleDecoding.hpp"

// Input: width / 4 and height (one byte each), then the received stream. Buffers are exactly
// as large as the stages need, so any access outside them is caught.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const uint32_t width = uint32_t(data[0] % 64) * 4 + 4;
    const uint32_t height = uint32_t(data[1] % 32) + 1;
    const uint8_t* stream = data + 2;
    const size_t n = std::min(size - 2, size_t{width} * height * 2);
    const size_t total = size_t{width} * height * 2;

    std::vector<uint8_t> swapped((n + 1) / 2 * 2);
    libkxsensor::rle::swapBytePairs(stream, n, swapped.data());
    std::vector<uint8_t> rows(total);
    libkxsensor::rle::decodeRuns(swapped.data(), n, rows.data(), total);
    std::vector<uint16_t> pixels(size_t{width} * height);
    libkxsensor::rle::unpackRows(rows.data(), width, height, pixels.data());
    return 0;
}
