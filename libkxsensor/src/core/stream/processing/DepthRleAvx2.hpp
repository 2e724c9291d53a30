#pragma once

// The run-length decoding steps in 32-byte vectors, for processors that have AVX2. Built only
// for x86-64 (KX_RLE_AVX2), the callers choosing them at run time.

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && !defined(KX_PLAIN_LOOPS) && !defined(KX_SSE2_ONLY)
#define KX_RLE_AVX2 1
#endif

#ifdef KX_RLE_AVX2
namespace libkxsensor::rle {

// Whether this processor and its operating system run AVX2.
bool hasAvx2();

// Exchanges the two bytes of each of the first `pairs` 16-bit words in whole groups of 16;
// returns the number of words exchanged.
size_t swapBytePairsAvx2(const uint8_t* in, size_t pairs, uint8_t* out);

// Decodes runs from `p` (input up to `end`) into `o` (output up to `outEnd`) as long as both
// have room for a run and a 32-byte store past it; moves `p` and `o` on.
void decodeWithRoomAvx2(const uint8_t*& p, const uint8_t* end, uint8_t*& o, const uint8_t* outEnd);

// Unpacks the row's pixels in groups of 64 from 0 while they are below `grouped`; returns the
// first pixel not unpacked.
uint32_t unpackRowAvx2(const uint8_t* high, const uint8_t* nibbles, const uint8_t* twoBits, uint32_t grouped,
                       uint16_t* row);

}  // namespace libkxsensor::rle
#endif
