// The run-length decoding steps in 32-byte vectors; this file alone is compiled for AVX2.
#include "core/stream/processing/DepthRleAvx2.hpp"

#include <immintrin.h>

#include "core/stream/processing/DepthRleRunLoop.hpp"

namespace libkxsensor::rle {

namespace {

struct Avx2Lanes {
    static constexpr size_t kBytes = 32;
    static __m256i load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static __m256i broadcast(const uint8_t* byte) { return _mm256_set1_epi8(char(*byte)); }
};

__m256i load32(const uint8_t* p) { return Avx2Lanes::load(p); }
void storePixels(uint16_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// The low byte of each pixel is built as two bits << 6 | nibble << 2; beside its high byte and
// shifted right by 2 it gives high << 6 | two bits << 4 | nibble.

// The two bits << 6 of 32 pixels from their 8 two-bit bytes: each byte, widened to 32 bits,
// times 1 + 2^10 + 2^20 + 2^30 puts the fields of pixels 0, 1, 2, 3 at bits 6-7 of bytes 0, 1,
// 2, 3 (the four products do not overlap).
__m256i twoBitsOf(const uint8_t* bitBytes) {
    const __m256i groups = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bitBytes)));
    return _mm256_and_si256(_mm256_mullo_epi32(groups, _mm256_set1_epi32(0x40100401)), _mm256_set1_epi8(char(0xC0)));
}

// Stores 32 pixels from their low and high bytes in order.
void storeWords(uint16_t* row, __m256i lowBytes, __m256i highBytes) {
    // In-lane interleaving gives pixels 0-7 and 16-23, then 8-15 and 24-31.
    const __m256i first = _mm256_srli_epi16(_mm256_unpacklo_epi8(lowBytes, highBytes), 2);
    const __m256i second = _mm256_srli_epi16(_mm256_unpackhi_epi8(lowBytes, highBytes), 2);
    storePixels(row, _mm256_permute2x128_si256(first, second, 0x20));
    storePixels(row + 16, _mm256_permute2x128_si256(first, second, 0x31));
}

// Pixels x .. x + 63 (x a multiple of 64): 64 high bytes, 32 nibble bytes, 16 two-bit bytes.
void unpack64(const uint8_t* high, const uint8_t* nibbles, const uint8_t* twoBits, uint32_t x, uint16_t* row) {
    // The nibble bytes of pixels 0-15, 32-47 | 16-31, 48-63, so that interleaving in each lane
    // gives pixels 0-31 and 32-63 in order.
    const __m256i nibbleBytes = _mm256_permute4x64_epi64(load32(nibbles + x / 2), 0xD8);
    const __m256i upper = _mm256_and_si256(_mm256_srli_epi16(nibbleBytes, 2), _mm256_set1_epi8(0x3C));
    const __m256i lower = _mm256_and_si256(_mm256_slli_epi16(nibbleBytes, 2), _mm256_set1_epi8(0x3C));
    const __m256i firstLow = _mm256_or_si256(twoBitsOf(twoBits + x / 4), _mm256_unpacklo_epi8(upper, lower));
    const __m256i secondLow = _mm256_or_si256(twoBitsOf(twoBits + x / 4 + 8), _mm256_unpackhi_epi8(upper, lower));
    storeWords(row + x, firstLow, load32(high + x));
    storeWords(row + x + 32, secondLow, load32(high + x + 32));
}

}  // namespace

bool hasAvx2() {
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return available;
}

size_t swapBytePairsAvx2(const uint8_t* in, size_t pairs, uint8_t* out) {
    const __m256i swapInWords = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4,
                                                 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    size_t k = 0;
    for (; k + 16 <= pairs; k += 16) {
        Avx2Lanes::store(out + 2 * k, _mm256_shuffle_epi8(load32(in + 2 * k), swapInWords));
    }
    return k;
}

void decodeWithRoomAvx2(const uint8_t*& p, const uint8_t* end, uint8_t*& o, const uint8_t* outEnd) {
    RunLoop<Avx2Lanes>::decodeWithRoom(p, end, o, outEnd);
}

uint32_t unpackRowAvx2(const uint8_t* high, const uint8_t* nibbles, const uint8_t* twoBits, uint32_t grouped,
                       uint16_t* row) {
    uint32_t x = 0;
    for (; x + 64 <= grouped; x += 64) {
        unpack64(high, nibbles, twoBits, x, row);
    }
    return x;
}

}  // namespace libkxsensor::rle
