#pragma once

// Helpers for reporting chunked-transfer progress: chunk records, percentages, read-back checks.

#include <cstdint>

#include <kavrix/KXTypes.h>

#include "core/command/IHostProtocol.hpp"

namespace libkxsensor {

// A chunk record that carries no bytes (its data points at a zero byte, never null).
KXDataChunk emptyChunk(uint32_t offset, uint32_t fullDataSize);

// Hands the callback its own copy of the record.
void reportChunk(const ChunkReadCallback& callback, KXDataTranState state, KXDataChunk chunk);

// Percent of a write after `done` of `total` bytes: the two counts taken as single-precision
// values, divided in double precision, truncated. An empty write is complete.
uint8_t writePercent(uint64_t done, uint32_t total);

// Percent of a read-back after the chunk, in integers: (offset + size) * 100 / full size.
uint8_t verifyPercent(const KXDataChunk& chunk);

// Whether the chunk lies inside the `size` bytes at `expected` and holds the same bytes there.
bool chunkMatches(const KXDataChunk& chunk, const uint8_t* expected, uint32_t size);

}  // namespace libkxsensor
