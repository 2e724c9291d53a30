#pragma once

// Reference encoder of the camera's run-length-coded depth (format 21): the inverse of the
// library's three decoding stages. Emulated depth streams and the tests use it.

#include <cstdint>
#include <vector>

namespace kxemu {

// Packs 14-bit pixels into rows of w high bytes (bits 13-6), w/2 nibble bytes (bits 3-0, two
// pixels each) and w/4 two-bit bytes (bits 5-4, four pixels each); w is a multiple of 4.
std::vector<uint8_t> packDepthRows(const uint16_t* pixels, uint32_t width, uint32_t height);

// Codes runs of three or more equal bytes as a repeat (0x80 | length, byte) and everything
// else as literals (length, bytes), at most 127 bytes per run; pads to an even length with an
// empty literal run.
std::vector<uint8_t> encodeRuns(const std::vector<uint8_t>& bytes);

// Exchanges the two bytes of every 16-bit word (the stream's length is even).
void swapBytePairs(std::vector<uint8_t>& stream);

// The three stages in order: what the camera sends for a depth image.
std::vector<uint8_t> encodeRleDepth(const uint16_t* pixels, uint32_t width, uint32_t height);

}  // namespace kxemu
