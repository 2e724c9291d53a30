// The worker of one source-reader stream: its flushes and reads, answered one at a time.
#include "platform/winapi/mf/ReaderStreamWorker.hpp"

#include <chrono>
#include <utility>

#include "platform/winapi/com/ComObject.hpp"
#include "platform/winapi/mf/MfApi.hpp"

namespace winapi {

namespace {

// The returned pointer is a second reference, so the sample stops being free at once. The pool
// grows only when every sample is in use: if the application keeps three, the next frame gets a
// fourth.
ComPtr<PooledSample> freeSample(ReaderStream& stream) {
    for (const ComPtr<PooledSample>& sample : stream.samples) {
        if (sample->isFree()) {
            return sample;
        }
    }
    stream.samples.push_back(makeComObject<PooledSample>());
    return stream.samples.back();
}

// Takes over what is owed under the mutex and calls back without it, so OnFlush may call the
// reader. A flush requested from there is counted anew and answered on a later round.
void answerFlushes(ReaderState& state, std::unique_lock<std::mutex>& lock, DWORD index) {
    ReaderStream& stream = state.streams[index];
    const unsigned flushes = std::exchange(stream.flushes, 0);
    const bool allFlushAck = std::exchange(stream.allFlushAck, false);
    // The counter drops only if this stream owed a part, thanks to the short-circuit.
    const bool lastOfAll = allFlushAck && --state.allFlushAcks == 0;
    const ComPtr<IMFSourceReaderCallback> callback = state.callback;
    lock.unlock();
    for (unsigned i = 0; i < flushes; ++i) {
        callback->OnFlush(index);
    }
    if (lastOfAll) {
        callback->OnFlush(MF_SOURCE_READER_ALL_STREAMS);
    }
    lock.lock();
}

void serve(ReaderState& state, DWORD index) {
    std::unique_lock lock(state.mutex);
    ReaderStream& stream = state.streams[index];
    while (!state.stopped) {
        // Flushes go before reads, so a read queued after a flush is answered after its OnFlush.
        if (stream.flushOwed()) {
            answerFlushes(state, lock, index);
            continue;
        }
        if (stream.pendingReads == 0 || !stream.selected) {
            // Needs no predicate, since the loop tests everything again after any wake.
            state.wake.wait(lock);
            continue;
        }
        if (!stream.feed) {
            stream.feed = state.device->startStream(index, stream.format);
        }
        // Waiting releases the mutex, so the feed may be dropped meanwhile. An unchanged
        // generation shows that it is still the one asked for its due time.
        const uint64_t generation = stream.generation;
        const auto interrupted = [&] {
            return state.stopped || stream.flushOwed() || stream.generation != generation || stream.pendingReads == 0;
        };
        const auto due = stream.feed ? stream.feed->nextFrameDue() : std::nullopt;
        if (!due) {
            state.wake.wait(lock, interrupted);
            continue;
        }
        // A frame that is due already is taken without a wait (and without a system call).
        if (*due > std::chrono::steady_clock::now() ? state.wake.wait_until(lock, *due, interrupted) : interrupted()) {
            continue;
        }
        // Counted off before the mutex is released, so a flush during the callback discards only
        // the reads still queued.
        --stream.pendingReads;
        CapturedSample captured;
        stream.feed->capture(captured);
        ComPtr<PooledSample> sample;
        if (captured.hasSample && SUCCEEDED(captured.status)) {
            sample = freeSample(stream);
            sample->fill(captured);
        }
        const ComPtr<IMFSourceReaderCallback> callback = state.callback;
        lock.unlock();
        callback->OnReadSample(captured.status, index, FAILED(captured.status) ? MF_SOURCE_READERF_ERROR : 0,
                               captured.time, sample.Get());
        // Let go before the mutex is taken again. If the application kept no reference, the sample
        // is free for the next frame.
        sample.Reset();
        captured = CapturedSample{};
        lock.lock();
    }
}

}  // namespace

// Called with the state's mutex held. The thread gets its own share of the state, which therefore
// outlives the reader if need be.
void ensureStreamWorker(const std::shared_ptr<ReaderState>& state, DWORD index) {
    ReaderStream& stream = state->streams[index];
    if (!stream.worker.joinable()) {
        stream.worker = std::thread([held = state, index]() mutable {
            serve(*held, index);
            // The state goes before workerEnds, because this may be the last share, and MFShutdown
            // stops waiting for a let-go worker once workerEnds has counted it.
            held.reset();
            workerEnds();
        });
    }
}

}  // namespace winapi
