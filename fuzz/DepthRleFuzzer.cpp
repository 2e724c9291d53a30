// Fuzzes the run-length depth decoding steps on buffers of exactly the sizes they need, against
// the byte-wise steps they replaced: any difference in what they decode stops the fuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/stream/processing/DepthRleDecoding.hpp"
#include "kxref/ReferenceRleDecoding.hpp"

namespace {

struct Decoded {
    std::vector<uint8_t> swapped;
    std::vector<uint8_t> rows;
    size_t written;
    std::vector<uint16_t> pixels;
};

// The steps as the decoder block runs them: swap, runs, zeros where the runs stop, unpack.
template <typename Swap, typename Runs, typename Unpack>
Decoded decode(Swap swap, Runs runs, Unpack unpack, const uint8_t* stream, size_t n, uint32_t width, uint32_t height) {
    const size_t total = size_t{width} * height * 2;
    Decoded out{std::vector<uint8_t>((n + 1) / 2 * 2), std::vector<uint8_t>(total), 0,
                std::vector<uint16_t>(size_t{width} * height)};
    swap(stream, n, out.swapped.data());
    out.written = runs(out.swapped.data(), n, out.rows.data(), total);
    const size_t packed = libkxsensor::rle::packedRowBytes(width) * height;
    if (out.written < packed) {
        std::fill(out.rows.begin() + std::ptrdiff_t(out.written), out.rows.begin() + std::ptrdiff_t(packed), 0);
    }
    unpack(out.rows.data(), width, height, out.pixels.data());
    return out;
}

}  // namespace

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

    namespace rle = libkxsensor::rle;
    const Decoded fast = decode(rle::swapBytePairs, rle::decodeRuns, rle::unpackRows, stream, n, width, height);
    const Decoded reference = decode(kxref::referenceSwapBytePairs, kxref::referenceDecodeRuns,
                                     kxref::referenceUnpackRows, stream, n, width, height);
    // Past the decoded bytes the fast runs may leave what their last stores wrote.
    const size_t packed = rle::packedRowBytes(width) * height;
    if (fast.swapped != reference.swapped || fast.written != reference.written || fast.pixels != reference.pixels ||
        !std::equal(fast.rows.begin(), fast.rows.begin() + std::ptrdiff_t(std::max(fast.written, packed)),
                    reference.rows.begin())) {
        std::abort();
    }
    return 0;
}
