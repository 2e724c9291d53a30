// The run-length decoding steps: byte-pair swap, runs, and 12-bit rows to 16-bit pixels; AVX2
// where the processor has it (KX_SSE2_ONLY leaves it out), SSE2 where the compiler offers it,
// plain loops elsewhere or when KX_PLAIN_LOOPS is defined.
#include "core/stream/processing/DepthRleDecoding.hpp"

#include <cstring>

#include "core/stream/processing/DepthRleAvx2.hpp"

#if defined(__SSE2__) && !defined(KX_PLAIN_LOOPS)
#include <emmintrin.h>

#include "core/stream/processing/DepthRleRunLoop.hpp"
#define KX_RLE_SSE2 1
#endif

namespace libkxsensor::rle {

namespace {

#ifdef KX_RLE_SSE2
__m128i load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
#endif

constexpr uint64_t kEveryByte = 0x0101010101010101;  // times a byte: the byte in every byte

template <typename Word>
Word loadWord(const uint8_t* p) {
    Word word;
    std::memcpy(&word, p, sizeof word);
    return word;
}
template <typename Word>
void storeWord(uint8_t* p, Word word) {
    std::memcpy(p, &word, sizeof word);
}

// Copies a run of `run` bytes (at most 127) in whole words, the last word overlapping the one
// before it, so that nothing outside the run is written.
template <typename Word>
void copyWords(uint8_t* to, const uint8_t* from, size_t run) {
    for (size_t i = 0; i + sizeof(Word) < run; i += sizeof(Word)) {
        storeWord(to + i, loadWord<Word>(from + i));
    }
    storeWord(to + run - sizeof(Word), loadWord<Word>(from + run - sizeof(Word)));
}

void copyRun(uint8_t* to, const uint8_t* from, size_t run) {
    if (run >= 8) {
        copyWords<uint64_t>(to, from, run);
    } else if (run >= 4) {
        copyWords<uint32_t>(to, from, run);
    } else {
        for (size_t i = 0; i < run; ++i) {
            to[i] = from[i];
        }
    }
}

template <typename Word>
void fillWords(uint8_t* to, uint8_t value, size_t run) {
    const Word word = Word(value * kEveryByte);
    for (size_t i = 0; i + sizeof(Word) < run; i += sizeof(Word)) {
        storeWord(to + i, word);
    }
    storeWord(to + run - sizeof(Word), word);
}

void fillRun(uint8_t* to, uint8_t value, size_t run) {
    if (run >= 8) {
        fillWords<uint64_t>(to, value, run);
    } else if (run >= 4) {
        fillWords<uint32_t>(to, value, run);
    } else {
        for (size_t i = 0; i < run; ++i) {
            to[i] = value;
        }
    }
}

#ifdef KX_RLE_SSE2
struct Sse2Lanes {
    static constexpr size_t kBytes = 16;
    static __m128i load(const uint8_t* p) { return load16(p); }
    static void store(uint8_t* p, __m128i v) { store16(p, v); }
    static __m128i broadcast(const uint8_t* byte) { return _mm_set1_epi8(char(*byte)); }
};

// Decodes as far as both buffers have room for vector stores, in the widest vectors this
// processor has.
void decodeWithRoom(const uint8_t*& p, const uint8_t* end, uint8_t*& o, const uint8_t* outEnd) {
#ifdef KX_RLE_AVX2
    if (hasAvx2()) {
        decodeWithRoomAvx2(p, end, o, outEnd);
        return;
    }
#endif
    RunLoop<Sse2Lanes>::decodeWithRoom(p, end, o, outEnd);
}
#endif

uint16_t pixelOf(const uint8_t* high, const uint8_t* nibbles, const uint8_t* twoBits, uint32_t x) {
    const uint32_t g = x / 4;
    const uint32_t k = x % 4;
    const uint32_t bits = (twoBits[g] >> (6 - 2 * k)) & 3;
    const uint32_t nibble = k % 2 == 0 ? nibbles[2 * g + k / 2] >> 4 : nibbles[2 * g + k / 2] & 0x0F;
    return uint16_t(high[x] << 6 | bits << 4 | nibble);
}

#ifdef KX_RLE_SSE2
// The low byte of each pixel is built as two bits << 6 | nibble << 2; beside its high byte and
// shifted right by 2 it gives high << 6 | two bits << 4 | nibble.

// Nibble bytes, each two pixels', as the nibble << 2 of pixels 0, 1, 2 ... (low and high half).
__m128i upperNibbles(__m128i nibbleBytes) { return _mm_and_si128(_mm_srli_epi16(nibbleBytes, 2), _mm_set1_epi8(0x3C)); }
__m128i lowerNibbles(__m128i nibbleBytes) { return _mm_and_si128(_mm_slli_epi16(nibbleBytes, 2), _mm_set1_epi8(0x3C)); }

// The two bits << 6 of 16 pixels from their four two-bit bytes, each byte in its pixels' bytes.
__m128i twoBitsOf(__m128i bitBytes) {
    // Pixel k of a group takes bits 7-6, 5-4, 3-2, 1-0 of its byte: pixels 2 and 3 shifted up by 4
    // first, pixels 1 and 3 by 2 more.
    const __m128i byPair = _mm_mullo_epi16(bitBytes, _mm_setr_epi16(1, 16, 1, 16, 1, 16, 1, 16));
    const __m128i evenPixels = _mm_and_si128(byPair, _mm_set1_epi16(0x00C0));
    const __m128i oddPixels = _mm_and_si128(_mm_slli_epi16(byPair, 2), _mm_set1_epi16(int16_t(0xC000)));
    return _mm_or_si128(evenPixels, oddPixels);
}

void storePixels(uint16_t* row, __m128i lowBytes, __m128i highBytes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_srli_epi16(_mm_unpacklo_epi8(lowBytes, highBytes), 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 8), _mm_srli_epi16(_mm_unpackhi_epi8(lowBytes, highBytes), 2));
}

// Pixels x .. x + 31 (x a multiple of 32): 32 high bytes, 16 nibble bytes, 8 two-bit bytes.
void unpack32(const uint8_t* high, const uint8_t* nibbles, const uint8_t* twoBits, uint32_t x, uint16_t* row) {
    const __m128i nibbleBytes = load16(nibbles + x / 2);
    const __m128i upper = upperNibbles(nibbleBytes);
    const __m128i lower = lowerNibbles(nibbleBytes);
    const __m128i bits = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(twoBits + x / 4));
    const __m128i bitsTwice = _mm_unpacklo_epi8(bits, bits);
    const __m128i first =
        _mm_or_si128(twoBitsOf(_mm_unpacklo_epi16(bitsTwice, bitsTwice)), _mm_unpacklo_epi8(upper, lower));
    const __m128i second =
        _mm_or_si128(twoBitsOf(_mm_unpackhi_epi16(bitsTwice, bitsTwice)), _mm_unpackhi_epi8(upper, lower));
    storePixels(row + x, first, load16(high + x));
    storePixels(row + x + 16, second, load16(high + x + 16));
}

// Pixels x .. x + 15 (x a multiple of 16): 16 high bytes, 8 nibble bytes, 4 two-bit bytes.
void unpack16(const uint8_t* high, const uint8_t* nibbles, const uint8_t* twoBits, uint32_t x, uint16_t* row) {
    const __m128i nibbleBytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(nibbles + x / 2));
    uint32_t bitWord;
    std::memcpy(&bitWord, twoBits + x / 4, 4);
    const __m128i bits = _mm_cvtsi32_si128(int(bitWord));
    const __m128i bitsTwice = _mm_unpacklo_epi8(bits, bits);
    const __m128i lowBytes = _mm_or_si128(twoBitsOf(_mm_unpacklo_epi16(bitsTwice, bitsTwice)),
                                          _mm_unpacklo_epi8(upperNibbles(nibbleBytes), lowerNibbles(nibbleBytes)));
    storePixels(row + x, lowBytes, load16(high + x));
}
#endif

}  // namespace

void swapBytePairs(const uint8_t* in, size_t n, uint8_t* out) {
    const size_t pairs = n / 2;
    size_t k = 0;
#ifdef KX_RLE_AVX2
    if (hasAvx2()) {
        k = swapBytePairsAvx2(in, pairs, out);
    }
#endif
#ifdef KX_RLE_SSE2
    for (; k + 8 <= pairs; k += 8) {
        const __m128i words = load16(in + 2 * k);
        store16(out + 2 * k, _mm_or_si128(_mm_slli_epi16(words, 8), _mm_srli_epi16(words, 8)));
    }
#endif
    for (; k < pairs; ++k) {
        const uint16_t word = loadWord<uint16_t>(in + 2 * k);
        storeWord(out + 2 * k, uint16_t(word << 8 | word >> 8));
    }
    if (n % 2 != 0) {
        out[n - 1] = 0;
        out[n] = in[n - 1];
    }
}

size_t decodeRuns(const uint8_t* in, size_t n, uint8_t* out, size_t limit) {
    const uint8_t* p = in;
    uint8_t* o = out;
#ifdef KX_RLE_SSE2
    decodeWithRoom(p, in + n, o, out + limit);
#endif
    const uint8_t* const end = in + n;
    while (p != end) {
        const uint8_t control = *p++;
        const size_t run = control & 0x7F;
        if (size_t(o - out) + run > limit) {
            break;
        }
        if (control < 0x80) {
            if (run > size_t(end - p)) {
                break;
            }
            copyRun(o, p, run);
            p += run;
        } else {
            if (p == end) {
                break;
            }
            fillRun(o, *p++, run);
        }
        o += run;
    }
    return size_t(o - out);
}

size_t packedRowBytes(uint32_t width) { return size_t{width} + width / 2 + width / 4; }

void unpackRows(const uint8_t* rows, uint32_t width, uint32_t height, uint16_t* pixels) {
    const size_t stride = packedRowBytes(width);
    const uint32_t grouped = width / 4 * 4;
#ifdef KX_RLE_AVX2
    const bool avx2 = hasAvx2();
#endif
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* high = rows + y * stride;
        const uint8_t* nibbles = high + width;
        const uint8_t* twoBits = nibbles + width / 2;
        uint16_t* row = pixels + size_t{y} * width;
        uint32_t x = 0;
#ifdef KX_RLE_AVX2
        if (avx2) {
            x = unpackRowAvx2(high, nibbles, twoBits, grouped, row);
        }
#endif
#ifdef KX_RLE_SSE2
        for (; x + 32 <= grouped; x += 32) {
            unpack32(high, nibbles, twoBits, x, row);
        }
        if (x + 16 <= grouped) {
            unpack16(high, nibbles, twoBits, x, row);
            x += 16;
        }
#endif
        for (; x < grouped; ++x) {
            row[x] = pixelOf(high, nibbles, twoBits, x);
        }
        for (; x < width; ++x) {
            row[x] = 0;
        }
    }
}

}  // namespace libkxsensor::rle
