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
// shifted right by 2 it gives high << 6 | two bits << 4 | nibble. Each 128-bit lane works on
// its own pixels, so the stores put the lanes' words back in order.

// The two bits << 6 of each pixel from its group's byte, the byte in each of its four pixels'
// bytes: pixels 2 and 3 of a group shifted up by 4 first, pixels 1 and 3 by 2 more.
__m256i twoBitsOf(__m256i bitBytes) {
    const __m256i byPair = _mm256_mullo_epi16(bitBytes, _mm256_setr_epi16(1, 16, 1, 16, 1, 16, 1, 16, 1, 16, 1, 16,
                                                                           1, 16, 1, 16));
    const __m256i evenPixels = _mm256_and_si256(byPair, _mm256_set1_epi16(0x00C0));
    const __m256i oddPixels = _mm256_and_si256(_mm256_slli_epi16(byPair, 2), _mm256_set1_epi16(int16_t(0xC000)));
    return _mm256_or_si256(evenPixels, oddPixels);
}

// Stores two stretches of 16 pixels, at `row` and at `row + 32`, from their low and high bytes:
// the first stretch's in the vectors' first lanes, the second's in their second lanes.
void storeWords(uint16_t* row, __m256i lowBytes, __m256i highBytes) {
    const __m256i first = _mm256_srli_epi16(_mm256_unpacklo_epi8(lowBytes, highBytes), 2);
    const __m256i second = _mm256_srli_epi16(_mm256_unpackhi_epi8(lowBytes, highBytes), 2);
    storePixels(row, _mm256_permute2x128_si256(first, second, 0x20));
    storePixels(row + 32, _mm256_permute2x128_si256(first, second, 0x31));
}

// Pixels x .. x + 63 (x a multiple of 64): 64 high bytes, 32 nibble bytes, 16 two-bit bytes.
void unpack64(const uint8_t* high, const uint8_t* nibbles, const uint8_t* twoBits, uint32_t x, uint16_t* row) {
    // Lane 0 holds pixels 0-31, lane 1 pixels 32-63.
    const __m256i nibbleBytes = load32(nibbles + x / 2);
    const __m256i upper = _mm256_and_si256(_mm256_srli_epi16(nibbleBytes, 2), _mm256_set1_epi8(0x3C));
    const __m256i lower = _mm256_and_si256(_mm256_slli_epi16(nibbleBytes, 2), _mm256_set1_epi8(0x3C));
    // Two-bit bytes 0-7 in lane 0 and 8-15 in lane 1, each four times over.
    const __m256i bits = _mm256_permute4x64_epi64(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(twoBits + x / 4))), 0x50);
    const __m256i bitsTwice = _mm256_unpacklo_epi8(bits, bits);
    // Pixels 0-15 and 32-47, then 16-31 and 48-63.
    const __m256i firstLow = _mm256_or_si256(twoBitsOf(_mm256_unpacklo_epi16(bitsTwice, bitsTwice)),
                                             _mm256_unpacklo_epi8(upper, lower));
    const __m256i secondLow = _mm256_or_si256(twoBitsOf(_mm256_unpackhi_epi16(bitsTwice, bitsTwice)),
                                              _mm256_unpackhi_epi8(upper, lower));
    const __m256i highA = load32(high + x);
    const __m256i highB = load32(high + x + 32);
    storeWords(row + x, firstLow, _mm256_permute2x128_si256(highA, highB, 0x20));
    storeWords(row + x + 16, secondLow, _mm256_permute2x128_si256(highA, highB, 0x31));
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
