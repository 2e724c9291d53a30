// The first-sample and flush signals of the source reader, with bounded waits.
#include "platform/win/mf/ReaderSignals.hpp"

#include "platform/winapi/mf/SourceReader.hpp"

namespace libkxsensor::pal {

// Lets a device thread wait, with a time limit, for events that the reader's callback reports.
// First samples are tracked by an expected flag and a status, flushes by a counter per slot, where
// slot 5 stands for all streams. A caller arms expectFirstSample or takes a flushTicket before
// issuing its request, then waits. All waiters share one condition variable, so each change wakes
// all of them.
std::optional<size_t> ReaderSignals::slotOf(DWORD stream) {
    if (stream < kStreams) {
        return stream;
    }
    if (stream == MF_SOURCE_READER_ALL_STREAMS) {
        return kStreams;
    }
    return std::nullopt;
}

void ReaderSignals::expectFirstSample(uint32_t stream) {
    if (stream >= kStreams) {
        return;
    }
    std::lock_guard lock(mutex_);
    firstSamples_[stream] = FirstSample{true, std::nullopt};
}

void ReaderSignals::sampleCallback(uint32_t stream, HRESULT status) {
    if (stream >= kStreams) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        FirstSample& first = firstSamples_[stream];
        // Later samples, and those nobody expects, leave the recorded status alone.
        if (!first.expected || first.status) {
            return;
        }
        first.status = status;
    }
    changed_.notify_all();
}

std::optional<HRESULT> ReaderSignals::waitFirstSample(uint32_t stream, std::chrono::milliseconds limit) {
    if (stream >= kStreams) {
        return std::nullopt;
    }
    std::unique_lock lock(mutex_);
    FirstSample& first = firstSamples_[stream];
    // A status recorded before the wait began ends it at once.
    changed_.wait_for(lock, limit, [&] { return first.status.has_value(); });
    const std::optional<HRESULT> status = first.status;
    // After a timeout, a late callback is thereby ignored until the stream is armed again.
    first.expected = false;
    return status;
}

uint64_t ReaderSignals::flushTicket(DWORD stream) {
    const std::optional<size_t> slot = slotOf(stream);
    std::lock_guard lock(mutex_);
    return slot ? flushes_[*slot] : 0;
}

void ReaderSignals::flushed(DWORD stream) {
    const std::optional<size_t> slot = slotOf(stream);
    if (!slot) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        ++flushes_[*slot];
    }
    changed_.notify_all();
}

bool ReaderSignals::waitFlushed(DWORD stream, uint64_t ticket, std::chrono::milliseconds limit) {
    const std::optional<size_t> slot = slotOf(stream);
    if (!slot) {
        return false;
    }
    std::unique_lock lock(mutex_);
    // With ticket 3, the wait ends once the counter reaches 4, even if that happened before this
    // call.
    return changed_.wait_for(lock, limit, [&] { return flushes_[*slot] > ticket; });
}

}  // namespace libkxsensor::pal
