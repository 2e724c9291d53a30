#pragma once

// What the source reader's core and its stream workers share: the device and the application's
// callback, and the state of every stream under one mutex. Shared by pointer, so a worker that
// outlives the reader (it dropped the reader from inside a callback) finishes safely.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/winapi/com/ComPtr.hpp"
#include "platform/winapi/host/VideoSourceDevice.hpp"
#include "platform/winapi/mf/PooledSample.hpp"
#include "platform/winapi/mf/SourceReader.hpp"

namespace winapi {

struct ReaderStream {
    bool selected = false;
    size_t format = 0;
    unsigned pendingReads = 0;
    unsigned flushes = 0;      // OnFlush calls owed for this stream
    bool allFlushAck = false;  // this stream's part of a flush of all streams is owed
    uint64_t generation = 0;   // changes when the feed must be restarted
    std::unique_ptr<VideoStream> feed;
    std::thread worker;
    std::vector<ComPtr<PooledSample>> samples;  // the worker's, reused once the callback let go

    bool flushOwed() const { return flushes > 0 || allFlushAck; }
};

struct ReaderState {
    ReaderState(std::shared_ptr<VideoSourceDevice> device, ComPtr<IMFSourceReaderCallback> callback, size_t streamCount)
        : device(std::move(device)), callback(std::move(callback)), streams(streamCount) {}

    const std::shared_ptr<VideoSourceDevice> device;
    const ComPtr<IMFSourceReaderCallback> callback;

    std::mutex mutex;  // guards everything below
    std::condition_variable wake;
    bool stopped = false;
    unsigned allFlushAcks = 0;  // streams whose part of a flush of all streams is still owed
    std::vector<ReaderStream> streams;
};

}  // namespace winapi
