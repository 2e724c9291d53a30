#pragma once

// The speckle filter's neighbour tests for up to 64 pixels of a row at once, as bit masks:
// SSE2 where the compiler offers it, a plain loop elsewhere or when KX_PLAIN_LOOPS is defined.

#include <cstdint>

#if defined(__SSE2__) && !defined(KX_PLAIN_LOOPS)
#include <emmintrin.h>
#define KX_NEIGHBOUR_MASKS_SSE2 1
#endif

namespace libkxsensor::speckle {

// Bit i of each mask stands for pixel x0 + i of the row.
struct RowMasks {
    uint64_t nonZero;
    uint64_t runStart;  // not 0 and not joined to its left neighbour
};

// Two pixels join when both are non-zero and differ by at most the limit.
class NeighbourMasks {
public:
    explicit NeighbourMasks(uint16_t limit) : limit_(limit) {}

    // Pixels x0 .. x0 + count - 1 (count 1 to 64) of a row; x0 == 0 has no left neighbour.
    RowMasks row(const uint16_t* row, uint32_t x0, uint32_t count) const {
        uint64_t zero = 0;
        uint64_t joinsLeft = 0;
        uint32_t i = 0;
#ifdef KX_NEIGHBOUR_MASKS_SSE2
        for (; i + 16 <= count; i += 16) {
            const uint16_t* p = row + x0 + i;
            const __m128i v0 = load(p);
            const __m128i v1 = load(p + 8);
            const __m128i l0 = x0 + i == 0 ? _mm_slli_si128(v0, 2) : load(p - 1);
            const __m128i l1 = load(p + 7);
            zero |= uint64_t(bits(_mm_cmpeq_epi16(v0, _mm_setzero_si128()),
                                  _mm_cmpeq_epi16(v1, _mm_setzero_si128())))
                    << i;
            joinsLeft |= uint64_t(bits(joins(v0, l0), joins(v1, l1))) << i;
        }
#endif
        for (; i < count; ++i) {
            const uint32_t x = x0 + i;
            zero |= uint64_t(row[x] == 0) << i;
            joinsLeft |= uint64_t(x > 0 && joins(row[x], row[x - 1])) << i;
        }
        const uint64_t valid = count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
        return RowMasks{~zero & valid, ~(zero | joinsLeft) & valid};
    }

    // Pixels x0 .. x0 + count - 1 of `row` that join the pixel above them in `above`.
    uint64_t joinsAbove(const uint16_t* row, const uint16_t* above, uint32_t x0, uint32_t count) const {
        uint64_t mask = 0;
        uint32_t i = 0;
#ifdef KX_NEIGHBOUR_MASKS_SSE2
        for (; i + 16 <= count; i += 16) {
            const uint32_t x = x0 + i;
            mask |= uint64_t(bits(joins(load(row + x), load(above + x)), joins(load(row + x + 8), load(above + x + 8))))
                    << i;
        }
#endif
        for (; i < count; ++i) {
            mask |= uint64_t(joins(row[x0 + i], above[x0 + i])) << i;
        }
        return mask;
    }

private:
    bool joins(uint16_t a, uint16_t b) const { return a != 0 && b != 0 && (a > b ? a - b : b - a) <= limit_; }

#ifdef KX_NEIGHBOUR_MASKS_SSE2
    static __m128i load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    // Lanes (all ones) where both are non-zero and differ by at most the limit.
    __m128i joins(__m128i a, __m128i b) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i difference = _mm_or_si128(_mm_subs_epu16(a, b), _mm_subs_epu16(b, a));
        const __m128i close = _mm_cmpeq_epi16(_mm_subs_epu16(difference, _mm_set1_epi16(int16_t(limit_))), zero);
        return _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero)), close);
    }
    // 16 lanes of two lane masks as 16 bits.
    static uint32_t bits(__m128i low, __m128i high) {
        return uint32_t(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    }
#endif

    uint16_t limit_;
};

}  // namespace libkxsensor::speckle
