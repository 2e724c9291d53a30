// The output pools of the filters, made on demand and made anew for larger frames.
#pragma once

#include <cstdint>
#include <memory>

#include "core/stream/BufferManager.hpp"

namespace libkxsensor {

// The pool with buffers of at least the size: the one given, or a new one when there is none
// or its buffers are smaller. Frames still out keep a former pool alive.
inline BufferManager& outputPool(std::shared_ptr<BufferManager>& pool, uint32_t bufferSize) {
    if (!pool || pool->getFrameBufferSize() < bufferSize) {
        pool = BufferManager::create();
        pool->setFrameBufferSize(bufferSize);
    }
    return *pool;
}

}  // namespace libkxsensor
