// The run-length depth decoding steps: byte-pair swap, runs and unpacking, byte by byte.
#include "kxref/ReferenceRleDecoding.hpp"

#include <cstring>

namespace kxref {

// The buffers must not overlap, since out[2k] is written before in[2k] is read. For odd n, out
// needs n + 1 bytes: {A, B, C} becomes {B, A, 0, C}.
void referenceSwapBytePairs(const uint8_t* in, size_t n, uint8_t* out) {
    const size_t pairs = n / 2;
    for (size_t k = 0; k < pairs; ++k) {
        out[2 * k] = in[2 * k + 1];
        out[2 * k + 1] = in[2 * k];
    }
    if (n % 2 != 0) {
        out[n - 1] = 0;
        out[n] = in[n - 1];
    }
}

// Returns the bytes of the whole runs written. For example 03 A B C 82 D gives A B C D D, so 5.
size_t referenceDecodeRuns(const uint8_t* in, size_t n, uint8_t* out, size_t limit) {
    size_t read = 0;
    size_t written = 0;
    while (read < n) {
        const uint8_t control = in[read++];
        const size_t run = control & 0x7F;
        // Tested before any copy, so a run that would pass the limit is dropped whole.
        if (written + run > limit) {
            break;
        }
        if (control < 0x80) {
            // read never exceeds n, so the subtraction cannot wrap.
            if (run > n - read) {
                break;
            }
            std::memcpy(out + written, in + read, run);
            read += run;
        } else {
            if (read >= n) {
                break;
            }
            std::memset(out + written, in[read++], run);
        }
        written += run;
    }
    return written;
}

void referenceUnpackRows(const uint8_t* rows, uint32_t width, uint32_t height, uint16_t* pixels) {
    // Each row holds three planes; width 8 takes 8 + 4 + 2 = 14 bytes.
    const size_t stride = size_t{width} + width / 2 + width / 4;
    const uint32_t groups = width / 4;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* high = rows + y * stride;
        const uint8_t* nibbles = high + width;
        const uint8_t* twoBits = nibbles + width / 2;
        uint16_t* row = pixels + size_t{y} * width;
        for (uint32_t g = 0; g < groups; ++g) {
            const uint8_t bits = twoBits[g];
            const uint8_t n0 = nibbles[2 * g];
            const uint8_t n1 = nibbles[2 * g + 1];
            uint16_t* p = row + 4 * g;
            // High byte 0x12, bit pair 2 and nibble 5 give 0x480 | 0x20 | 5 = 0x4A5.
            p[0] = uint16_t(high[4 * g] << 6 | ((bits >> 6) & 3) << 4 | n0 >> 4);
            p[1] = uint16_t(high[4 * g + 1] << 6 | ((bits >> 4) & 3) << 4 | (n0 & 0x0F));
            p[2] = uint16_t(high[4 * g + 2] << 6 | ((bits >> 2) & 3) << 4 | n1 >> 4);
            p[3] = uint16_t(high[4 * g + 3] << 6 | (bits & 3) << 4 | (n1 & 0x0F));
        }
        // Pixels beyond the last full group of four become 0: for width 10, pixels 8 and 9.
        for (uint32_t x = groups * 4; x < width; ++x) {
            row[x] = 0;
        }
    }
}

}  // namespace kxref
