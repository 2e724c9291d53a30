#pragma once

// The three stages that turn the camera's run-length-coded depth into 14-bit pixels. Every
// stage is bounded by the sizes it is given: coded data never makes it read or write outside
// its buffers.

#include <cstddef>
#include <cstdint>

namespace libkxsensor::rle {

// Exchanges the two bytes of each 16-bit word of `in` into `out`; a last odd byte is paired
// with a zero. Writes ceil(n / 2) * 2 bytes, which `out` must hold.
void swapBytePairs(const uint8_t* in, size_t n, uint8_t* out);

// Decodes runs: a control byte c carries the run length c & 0x7F; below 0x80 that many literal
// bytes follow, otherwise one byte follows that is repeated. Decoding ends with the input, with
// a run that would pass `limit` output bytes, or with a run cut short by the end of the input.
// Returns the number of bytes decoded. Up to 31 bytes after them (never at or past `limit`)
// may be overwritten on the way.
size_t decodeRuns(const uint8_t* in, size_t n, uint8_t* out, size_t limit);

// Bytes per packed row: w high bytes, w/2 nibble bytes, w/4 two-bit bytes.
size_t packedRowBytes(uint32_t width);

// Unpacks h packed rows into w * h pixels, each (high << 6) | (two bits << 4) | nibble. Pixels
// of a last incomplete group of four (w not a multiple of 4) are 0.
void unpackRows(const uint8_t* rows, uint32_t width, uint32_t height, uint16_t* pixels);

}  // namespace libkxsensor::rle
