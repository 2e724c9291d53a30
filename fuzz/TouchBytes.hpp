// Reads of everything a buffer handed out claims to hold, so that a claim past its end shows.
#pragma once

#include <cstddef>
#include <cstdint>

#include <kavrix/KXTypes.h>

inline void touchBytes(const uint8_t* data, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i) {
        sum += data[i];
    }
    volatile uint32_t sink = sum;
    (void)sink;
}

// A chunk-read callback; the chunk may be null in a refusal.
inline void touchChunk(KXDataTranState, KXDataChunk* chunk) {
    if (chunk != nullptr) {
        touchBytes(chunk->data, chunk->size);
    }
}
