// The source reader's core: stream selection, media types, and the requests it queues for the workers.
#include "platform/winapi/mf/ReaderCore.hpp"

#include <thread>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/mf/MfApi.hpp"
#include "platform/winapi/mf/MfErrors.hpp"
#include "platform/winapi/mf/ReaderStreamWorker.hpp"

namespace winapi {

// Members are initialised in the order the class declares them: `formats_` must stay ahead of
// `state_`, whose initialiser moves `device` away and needs the stream count.
ReaderCore::ReaderCore(ComPtr<IMFMediaSource> source, std::shared_ptr<VideoSourceDevice> device,
                       ComPtr<IMFSourceReaderCallback> callback, bool keepSourceRunning)
    : source_(std::move(source)),
      keepSourceRunning_(keepSourceRunning),
      formats_(device->streams()),
      state_(std::make_shared<ReaderState>(std::move(device), std::move(callback), formats_.size())) {
    // The first stream starts out selected; the others refuse reads until setSelection turns them
    // on.
    if (!state_->streams.empty()) {
        state_->streams[0].selected = true;
    }
}

// Sets `stopped` and takes the threads out under the mutex, then joins them without it. A worker
// needs the mutex to see `stopped` and leave its loop, so joining with it held would deadlock.
void ReaderCore::stop() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopped) {
            return;
        }
        state_->stopped = true;
        for (ReaderStream& stream : state_->streams) {
            stream.feed.reset();
            if (stream.worker.joinable()) {
                workers.push_back(std::move(stream.worker));
            }
        }
    }
    state_->wake.notify_all();
    for (std::thread& worker : workers) {
        // True when a callback on this worker's thread led here. A thread can't join itself, so it
        // is detached and ends after the callback returns.
        if (worker.get_id() == std::this_thread::get_id()) {
            letWorkerGo(worker);
        } else {
            worker.join();
        }
    }
}

// The workers are stopped before the source is shut down. If Shutdown leads back to
// sourceShutdown, stop finds `stopped` set and returns at once.
void ReaderCore::release() {
    stop();
    if (!keepSourceRunning_) {
        source_->Shutdown();
    }
    source_.Reset();
}

HRESULT ReaderCore::setSelection(DWORD index, BOOL selected) {
    std::lock_guard lock(state_->mutex);
    if (index == MF_SOURCE_READER_ALL_STREAMS) {
        if (state_->stopped) {
            return MF_E_SHUTDOWN;
        }
        for (ReaderStream& stream : state_->streams) {
            select(stream, selected != FALSE);
        }
    } else {
        if (HRESULT hr = check(index); FAILED(hr)) {
            return hr;
        }
        select(state_->streams[index], selected != FALSE);
    }
    // A worker may be waiting for a frame of a stream that was just deselected; the wake makes it
    // look at the state again.
    state_->wake.notify_all();
    return S_OK;
}

HRESULT ReaderCore::nativeType(DWORD index, DWORD typeIndex, IMFMediaType** type) {
    if (type == nullptr) {
        return E_POINTER;
    }
    *type = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        if (HRESULT hr = check(index); FAILED(hr)) {
            return hr;
        }
    }
    // `formats_` is const, so it is read without the mutex; the lock above is only for check.
    if (typeIndex >= formats_[index].size()) {
        return MF_E_NO_MORE_TYPES;
    }
    return describe(formats_[index][typeIndex], type);
}

HRESULT ReaderCore::currentType(DWORD index, IMFMediaType** type) {
    if (type == nullptr) {
        return E_POINTER;
    }
    *type = nullptr;
    size_t current = 0;
    {
        std::lock_guard lock(state_->mutex);
        if (HRESULT hr = check(index); FAILED(hr)) {
            return hr;
        }
        current = state_->streams[index].format;
    }
    // `format` starts at 0, so this catches a stream that has no formats.
    if (current >= formats_[index].size()) {
        return MF_E_INVALIDREQUEST;
    }
    return describe(formats_[index][current], type);
}

HRESULT ReaderCore::setCurrentType(DWORD index, IMFMediaType* type) {
    if (type == nullptr) {
        return E_POINTER;
    }
    {
        std::lock_guard lock(state_->mutex);
        if (HRESULT hr = check(index); FAILED(hr)) {
            return hr;
        }
    }
    const std::optional<size_t> found = findFormat(index, type);
    if (!found) {
        return MF_E_INVALIDMEDIATYPE;
    }
    // The device is asked without the mutex held, so the reader may stop meanwhile and `stopped`
    // is tested again below. The index needs no second check, as the number of streams is fixed.
    if (HRESULT hr = state_->device->acceptFormat(index, *found); FAILED(hr)) {
        return hr;
    }
    std::lock_guard lock(state_->mutex);
    if (state_->stopped) {
        return MF_E_SHUTDOWN;
    }
    ReaderStream& stream = state_->streams[index];
    // Setting the format already in use leaves the running feed alone. A different one drops the
    // feed and changes the generation, which brings the worker out of its wait. Pending reads are
    // kept and served in the new format.
    if (stream.format != *found) {
        stream.format = *found;
        stream.feed.reset();
        ++stream.generation;
    }
    state_->wake.notify_all();
    return S_OK;
}

// Only queues the request. Two calls lead to two OnReadSample calls, unless a flush, a deselection
// or a stop discards them first.
HRESULT ReaderCore::read(DWORD index) {
    std::lock_guard lock(state_->mutex);
    if (HRESULT hr = check(index); FAILED(hr)) {
        return hr;
    }
    ReaderStream& stream = state_->streams[index];
    if (!stream.selected) {
        return MF_E_INVALIDREQUEST;
    }
    ++stream.pendingReads;
    ensureStreamWorker(state_, index);
    state_->wake.notify_all();
    return S_OK;
}

HRESULT ReaderCore::flush(DWORD index) {
    {
        std::lock_guard lock(state_->mutex);
        if (index != MF_SOURCE_READER_ALL_STREAMS) {
            if (HRESULT hr = check(index); FAILED(hr)) {
                return hr;
            }
        } else if (state_->stopped) {
            return MF_E_SHUTDOWN;
        } else if (state_->allFlushAcks > 0) {
            return MF_E_INVALIDREQUEST;
        }
    }
    if (HRESULT hr = state_->device->flush(index); FAILED(hr)) {
        return hr;
    }
    std::lock_guard lock(state_->mutex);
    if (state_->stopped) {
        return MF_E_SHUTDOWN;
    }
    if (index == MF_SOURCE_READER_ALL_STREAMS) {
        // Each stream owes one part, and the worker that takes the last part makes the single
        // OnFlush call for all streams. With two streams the counter goes 2, 1, 0. Streams that
        // were never read need a worker too, or their part would stay owed.
        state_->allFlushAcks = static_cast<unsigned>(state_->streams.size());
        for (DWORD i = 0; i < state_->streams.size(); ++i) {
            state_->streams[i].pendingReads = 0;
            state_->streams[i].allFlushAck = true;
            ensureStreamWorker(state_, i);
        }
    } else {
        state_->streams[index].pendingReads = 0;
        // Counted rather than flagged, so two flushes made before the worker wakes give two
        // OnFlush calls. The discarded reads get no OnReadSample.
        ++state_->streams[index].flushes;
        ensureStreamWorker(state_, index);
    }
    state_->wake.notify_all();
    return S_OK;
}

// `stopped` is tested first, so after a stop even a bad index gives MF_E_SHUTDOWN.
HRESULT ReaderCore::check(DWORD index) const {
    if (state_->stopped) {
        return MF_E_SHUTDOWN;
    }
    return index < state_->streams.size() ? S_OK : MF_E_INVALIDSTREAMNUMBER;
}

void ReaderCore::select(ReaderStream& stream, bool selected) {
    stream.selected = selected;
    // Deselecting drops the queued reads but not the flushes owed, which are still answered.
    if (!selected) {
        stream.pendingReads = 0;
        stream.feed.reset();
        ++stream.generation;
    }
}

HRESULT ReaderCore::describe(const VideoFormat& format, IMFMediaType** type) {
    ComPtr<IMFMediaType> described;
    // Fails while Media Foundation is not started; `*type` then stays null, as both callers set
    // it.
    if (HRESULT hr = MFCreateMediaType(described.ReleaseAndGetAddressOf()); FAILED(hr)) {
        return hr;
    }
    described->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    described->SetGUID(MF_MT_SUBTYPE, format.subtype);
    MFSetAttributeSize(described.Get(), MF_MT_FRAME_SIZE, format.width, format.height);
    MFSetAttributeRatio(described.Get(), MF_MT_FRAME_RATE, format.rateNumerator, format.rateDenominator);
    MFSetAttributeRatio(described.Get(), MF_MT_FRAME_RATE_RANGE_MIN, format.minRateNumerator,
                        format.minRateDenominator);
    MFSetAttributeRatio(described.Get(), MF_MT_FRAME_RATE_RANGE_MAX, format.maxRateNumerator,
                        format.maxRateDenominator);
    *type = described.Detach();
    return S_OK;
}

// Subtype, frame size and frame rate must all be present and equal; the major type and the rate
// range are ignored. Rates are compared term by term, so 60/2 does not match 30/1. Of equal
// formats the first is found.
std::optional<size_t> ReaderCore::findFormat(DWORD index, IMFMediaType* type) const {
    GUID subtype{};
    UINT32 width = 0, height = 0, numerator = 0, denominator = 0;
    if (FAILED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) ||
        FAILED(MFGetAttributeSize(type, MF_MT_FRAME_SIZE, &width, &height)) ||
        FAILED(MFGetAttributeRatio(type, MF_MT_FRAME_RATE, &numerator, &denominator))) {
        return std::nullopt;
    }
    const std::vector<VideoFormat>& formats = formats_[index];
    for (size_t i = 0; i < formats.size(); ++i) {
        const VideoFormat& format = formats[i];
        if (format.subtype == subtype && format.width == width && format.height == height &&
            format.rateNumerator == numerator && format.rateDenominator == denominator) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace winapi
