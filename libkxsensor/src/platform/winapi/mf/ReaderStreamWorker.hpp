#pragma once

// The worker thread of one stream of the source reader: it answers the stream's flushes and its
// reads one at a time, takes each frame from the device's feed when it is due, and calls the
// application's callback without the lock held.

#include <memory>

#include "platform/winapi/base/WinTypes.hpp"
#include "platform/winapi/mf/ReaderState.hpp"

namespace winapi {

// Starts the worker of stream `index` unless it runs; the worker holds the state until it ends.
// Called with state->mutex held.
void ensureStreamWorker(const std::shared_ptr<ReaderState>& state, DWORD index);

}  // namespace winapi
