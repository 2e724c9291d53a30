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

// A row's masks with those of the row above and the pixels that join the pixel above them.
struct RowPairMasks : RowMasks {
    uint64_t aboveRunStart;
    uint64_t joinsAbove;
};

// Two pixels join when both are non-zero and differ by at most the limit.
class NeighbourMasks {
public:
    explicit NeighbourMasks(uint16_t limit) : limit_(limit) {}

    // Pixels x0 .. x0 + count - 1 (count 1 to 64) of a row; x0 == 0 has no left neighbour.
    [[gnu::always_inline]] RowMasks row(const uint16_t* row, uint32_t x0, uint32_t count) const {
        Bits here;
        uint32_t i = 0;
#ifdef KX_NEIGHBOUR_MASKS_SSE2
        for (; i + 16 <= count; i += 16) {
            here.add(chunk(row, x0 + i), i);
        }
#endif
        for (; i < count; ++i) {
            here.add(pixel(row, x0 + i), i);
        }
        return here.masks(count);
    }

    // The same for a row and the row above it.
    [[gnu::always_inline]] RowPairMasks rowPair(const uint16_t* row, const uint16_t* above, uint32_t x0,
                                                uint32_t count) const {
        Bits here;
        Bits up;
        uint64_t joinsAbove = 0;
        uint32_t i = 0;
#ifdef KX_NEIGHBOUR_MASKS_SSE2
        for (; i + 16 <= count; i += 16) {
            const uint32_t x = x0 + i;
            here.add(chunk(row, x), i);
            up.add(chunk(above, x), i);
            joinsAbove |=
                uint64_t(bits(joins(load(row + x), load(above + x)), joins(load(row + x + 8), load(above + x + 8))))
                << i;
        }
#endif
        for (; i < count; ++i) {
            const uint32_t x = x0 + i;
            here.add(pixel(row, x), i);
            up.add(pixel(above, x), i);
            joinsAbove |= uint64_t(joins(row[x], above[x])) << i;
        }
        return RowPairMasks{here.masks(count), up.masks(count).runStart, joinsAbove};
    }

private:
    // Zero pixels and pixels joined to their left neighbour, gathered bit by bit or 16 at once.
    struct Bits {
        uint64_t zero = 0;
        uint64_t joinsLeft = 0;
        void add(Bits part, uint32_t at) {
            zero |= part.zero << at;
            joinsLeft |= part.joinsLeft << at;
        }
        RowMasks masks(uint32_t count) const {
            const uint64_t valid = count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
            return RowMasks{~zero & valid, ~(zero | joinsLeft) & valid};
        }
    };

    bool joins(uint16_t a, uint16_t b) const { return a != 0 && b != 0 && (a > b ? a - b : b - a) <= limit_; }
    Bits pixel(const uint16_t* row, uint32_t x) const {
        return Bits{uint64_t(row[x] == 0), uint64_t(x > 0 && joins(row[x], row[x - 1]))};
    }

#ifdef KX_NEIGHBOUR_MASKS_SSE2
    static __m128i load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    // Lanes (all ones) where both are non-zero and differ by at most the limit.
    __m128i joins(__m128i a, __m128i b) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i difference = _mm_or_si128(_mm_subs_epu16(a, b), _mm_subs_epu16(b, a));
        const __m128i close = _mm_cmpeq_epi16(_mm_subs_epu16(difference, _mm_set1_epi16(int16_t(limit_))), zero);
        return _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero)), close);
    }
    // Two lane masks of 8 lanes as 16 bits.
    static uint32_t bits(__m128i low, __m128i high) { return uint32_t(_mm_movemask_epi8(_mm_packs_epi16(low, high))); }
    // Pixels x .. x + 15.
    Bits chunk(const uint16_t* row, uint32_t x) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i v0 = load(row + x);
        const __m128i v1 = load(row + x + 8);
        const __m128i left0 = x == 0 ? _mm_slli_si128(v0, 2) : load(row + x - 1);
        const __m128i left1 = load(row + x + 7);
        return Bits{bits(_mm_cmpeq_epi16(v0, zero), _mm_cmpeq_epi16(v1, zero)),
                    bits(joins(v0, left0), joins(v1, left1))};
    }
#endif

    uint16_t limit_;
};

}  // namespace libkxsensor::speckle
