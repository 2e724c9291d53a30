// Chunk records and percentages reported to the progress callbacks of chunked transfers.
#include "core/command/TransferProgress.hpp"

#include <algorithm>
#include <cstring>

namespace libkxsensor {

namespace {
constexpr uint8_t kNoBytes[1] = {0};
}  // namespace

KXDataChunk emptyChunk(uint32_t offset, uint32_t fullDataSize) {
    return KXDataChunk{kNoBytes, 0, offset, fullDataSize};
}

void reportChunk(const ChunkReadCallback& callback, KXDataTranState state, KXDataChunk chunk) {
    callback(state, &chunk);
}

uint8_t writePercent(uint64_t done, uint32_t total) {
    if (total == 0) {
        return 100;
    }
    const double percent =
        static_cast<double>(static_cast<float>(done)) * 100.0 / static_cast<double>(static_cast<float>(total));
    return static_cast<uint8_t>(std::min(percent, 100.0));
}

uint8_t verifyPercent(const KXDataChunk& chunk) {
    if (chunk.fullDataSize == 0) {
        return 100;
    }
    const uint64_t reached = static_cast<uint64_t>(chunk.offset) + chunk.size;
    return static_cast<uint8_t>(std::min<uint64_t>(reached * 100 / chunk.fullDataSize, 100));
}

bool chunkMatches(const KXDataChunk& chunk, const uint8_t* expected, uint32_t size) {
    if (static_cast<uint64_t>(chunk.offset) + chunk.size > size) {
        return false;
    }
    return chunk.size == 0 || std::memcmp(chunk.data, expected + chunk.offset, chunk.size) == 0;
}

}  // namespace libkxsensor
