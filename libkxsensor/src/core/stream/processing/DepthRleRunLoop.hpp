#pragma once

// The run loop of the decoder while both buffers have room, for one vector width. It is
// instantiated once per instruction set, so it has internal linkage in every file that uses it
// and calls no inline function of another header.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

namespace libkxsensor::rle {
namespace {

// `Lanes` gives the vector width `kBytes`, `load`, `store` and `broadcast` (one byte in every
// lane). Runs are written in whole vectors that may pass the run's end, the next run
// overwriting what passed; four short repeats at once are written in 16-byte vectors.
template <typename Lanes>
class RunLoop {
public:
    // Room for the longest run, its control byte and a vector store past it.
    static constexpr size_t kRoom = 127 + 1 + Lanes::kBytes;

    // Decodes runs from `p` (input up to `end`) into `o` (output up to `outEnd`) as long as
    // both have room; moves `p` and `o` on.
    static void decodeWithRoom(const uint8_t*& p, const uint8_t* end, uint8_t*& o, const uint8_t* outEnd) {
        if (size_t(end - p) >= kRoom && size_t(outEnd - o) >= kRoom) {
            decode(p, end - kRoom, o, outEnd - kRoom);
        }
    }

private:
    // Decodes runs while `p` is at most `lastRun` and `o` at most `lastOut`: none of them can
    // end the decoding. Runs are counted off in batches that cannot pass either bound, the
    // longest run taking 128 input bytes and 127 output bytes.
    static void decode(const uint8_t*& position, const uint8_t* lastRun, uint8_t*& output, const uint8_t* lastOut) {
        const uint8_t* p = position;
        uint8_t* o = output;
        while (p <= lastRun && o <= lastOut) {
            const size_t byInput = size_t(lastRun - p) / 128;
            const size_t byOutput = size_t(lastOut - o) / 127;
            size_t batch = (byInput < byOutput ? byInput : byOutput) + 1;
            if (batch < 4) {
                while (p <= lastRun && o <= lastOut) {
                    oneRun(p, o);
                }
                break;
            }
            while (batch >= 4) {
                if (isShortRepeat(p[0])) {
                    batch -= shortRepeats(p, o);
                } else {
                    oneRun(p, o);
                    --batch;
                }
            }
        }
        position = p;
        output = o;
    }

    // Where four two-byte repeats are worth looking for: the shortest repeats (rows of them
    // are common, of longer ones rare).
    static bool isShortRepeat(unsigned control) { return control - 0x80 <= 8; }

    // A run of each kind in the fewest vector stores.
    static void oneRun(const uint8_t*& p, uint8_t*& o) {
        const unsigned control = p[0];
        const size_t run = control & 0x7F;
        if (control >= 0x80) {
            const auto bytes = Lanes::broadcast(p + 1);
            Lanes::store(o, bytes);
            for (size_t i = Lanes::kBytes; i < run; i += Lanes::kBytes) {
                Lanes::store(o + i, bytes);
            }
            p += 2;
        } else {
            Lanes::store(o, Lanes::load(p + 1));
            for (size_t i = Lanes::kBytes; i < run; i += Lanes::kBytes) {
                Lanes::store(o + i, Lanes::load(p + 1 + i));
            }
            p += 1 + run;
        }
        o += run;
    }

    // Runs of repeated bytes that fit 16 bytes come in long rows (the nibbles of an even
    // surface): four of them, two bytes each, are taken at once when the next four are all
    // such runs, else one. Returns the number of runs taken.
    static size_t shortRepeats(const uint8_t*& p, uint8_t*& o) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        // Each 16-bit lane: the control byte with its top bit flipped, i.e. the run length
        // for a repeat and 128 or more for literals; a lane above 16 sets its bit 15.
        const uint64_t lengths = (word & 0x00FF00FF00FF00FF) ^ 0x0080008000800080;
        if (((lengths + 0x7FEF7FEF7FEF7FEF) & 0x8000800080008000) != 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_set1_epi8(char(p[1])));
            o += p[0] & 0x7F;
            p += 2;
            return 1;
        }
        // The words of `pairs` hold control and value bytes twice over: c0 c0, v0 v0, c1 c1 ...
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        const __m128i pairs = _mm_unpacklo_epi8(bytes, bytes);
        const __m128i first = _mm_shufflelo_epi16(pairs, 0x55);
        const __m128i second = _mm_shufflelo_epi16(pairs, 0xFF);
        const __m128i third = _mm_shufflehi_epi16(pairs, 0x55);
        const __m128i fourth = _mm_shufflehi_epi16(pairs, 0xFF);
        storeShort(o, _mm_unpacklo_epi64(first, first), lengths);
        storeShort(o, _mm_unpacklo_epi64(second, second), lengths >> 16);
        storeShort(o, _mm_unpackhi_epi64(third, third), lengths >> 32);
        storeShort(o, _mm_unpackhi_epi64(fourth, fourth), lengths >> 48);
        p += 8;
        return 4;
    }

    static void storeShort(uint8_t*& o, __m128i bytes, uint64_t length) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), bytes);
        o += length & 0x7F;
    }
};

}  // namespace
}  // namespace libkxsensor::rle
