#pragma once

// The run-length depth decoding steps one byte at a time, as the reference of the fast ones;
// same contracts as libkxsensor::rle.

#include <cstddef>
#include <cstdint>

namespace kxref {

void referenceSwapBytePairs(const uint8_t* in, size_t n, uint8_t* out);
size_t referenceDecodeRuns(const uint8_t* in, size_t n, uint8_t* out, size_t limit);
void referenceUnpackRows(const uint8_t* rows, uint32_t width, uint32_t height, uint16_t* pixels);

}  // namespace kxref
