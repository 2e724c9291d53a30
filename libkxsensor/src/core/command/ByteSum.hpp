#pragma once

// The sum of a payload's bytes that the bulk file packets carry in their header.

#include <cstddef>
#include <cstdint>

namespace libkxsensor {

// Sum of the bytes as unsigned 8-bit values, modulo 2^32.
uint32_t byteSum(const uint8_t* bytes, size_t length);

}  // namespace libkxsensor
