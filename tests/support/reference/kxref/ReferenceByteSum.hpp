#pragma once

// The byte-wise payload sum of the bulk file packets, as the reference of the fast one.

#include <cstdint>

namespace kxref {

// Sum of the bytes as unsigned 8-bit values, modulo 2^32.
uint32_t referenceByteSum(const uint8_t* payload, uint32_t length);

}  // namespace kxref
