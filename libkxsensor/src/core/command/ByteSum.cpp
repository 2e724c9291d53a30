// The payload byte sum, 16 bytes at a time in SSE2 where the compiler offers it, a plain loop
// elsewhere or when KX_PLAIN_LOOPS is defined.
#include "core/command/ByteSum.hpp"

#if defined(__SSE2__) && !defined(KX_PLAIN_LOOPS)
#include <emmintrin.h>
#define KX_BYTE_SUM_SSE2 1
#endif

namespace libkxsensor {

uint32_t byteSum(const uint8_t* bytes, size_t length) {
    uint32_t sum = 0;
    size_t i = 0;
#ifdef KX_BYTE_SUM_SSE2
    // Each 16 bytes add to two 64-bit lanes; they cannot overflow before 2^56 bytes.
    __m128i lanes = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        lanes = _mm_add_epi64(lanes, _mm_sad_epu8(chunk, _mm_setzero_si128()));
    }
    sum = uint32_t(_mm_cvtsi128_si32(lanes)) + uint32_t(_mm_cvtsi128_si32(_mm_unpackhi_epi64(lanes, lanes)));
#endif
    for (; i < length; ++i) {
        sum += bytes[i];
    }
    return sum;
}

}  // namespace libkxsensor
