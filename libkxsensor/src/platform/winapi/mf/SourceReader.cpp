#include "platform/winapi/mf/SourceReader.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/com/ComObject.hpp"
#include "platform/winapi/mf/DeviceSourceInternals.hpp"
#include "platform/winapi/mf/MfApi.hpp"
#include "platform/winapi/mf/MfErrors.hpp"
#include "platform/winapi/mf/PooledSample.hpp"

namespace winapi {

namespace {

// The reader's state, shared by the COM object and the stream workers, so a worker that drops
// the last reference to the reader (from inside a callback) finishes safely.
class ReaderCore : public SourceShutdownListener, public std::enable_shared_from_this<ReaderCore> {
public:
    ReaderCore(ComPtr<IMFMediaSource> source, std::shared_ptr<VideoSourceDevice> device,
               ComPtr<IMFSourceReaderCallback> callback, bool keepSourceRunning)
        : source_(std::move(source)),
          device_(std::move(device)),
          callback_(std::move(callback)),
          keepSourceRunning_(keepSourceRunning),
          formats_(device_->streams()),
          streams_(formats_.size()) {
        if (!streams_.empty()) {
            streams_[0].selected = true;
        }
    }

    void sourceShutdown() override { stop(); }

    // Ends every worker: joins them, except the calling one, which finishes on its own.
    void stop() {
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            if (stopped_) {
                return;
            }
            stopped_ = true;
            for (Stream& stream : streams_) {
                stream.feed.reset();
                if (stream.worker.joinable()) {
                    workers.push_back(std::move(stream.worker));
                }
            }
        }
        wake_.notify_all();
        for (std::thread& worker : workers) {
            if (worker.get_id() == std::this_thread::get_id()) {
                letWorkerGo(worker);
            } else {
                worker.join();
            }
        }
    }

    // The reader is going: it shuts its source down unless told to keep it running.
    void release() {
        stop();
        if (!keepSourceRunning_) {
            source_->Shutdown();
        }
        source_.Reset();
    }

    HRESULT setSelection(DWORD index, BOOL selected) {
        std::lock_guard lock(mutex_);
        if (index == MF_SOURCE_READER_ALL_STREAMS) {
            if (stopped_) {
                return MF_E_SHUTDOWN;
            }
            for (Stream& stream : streams_) {
                select(stream, selected != FALSE);
            }
        } else {
            if (HRESULT hr = check(index); FAILED(hr)) {
                return hr;
            }
            select(streams_[index], selected != FALSE);
        }
        wake_.notify_all();
        return S_OK;
    }

    HRESULT nativeType(DWORD index, DWORD typeIndex, IMFMediaType** type) {
        if (type == nullptr) {
            return E_POINTER;
        }
        *type = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (HRESULT hr = check(index); FAILED(hr)) {
                return hr;
            }
        }
        if (typeIndex >= formats_[index].size()) {
            return MF_E_NO_MORE_TYPES;
        }
        return describe(formats_[index][typeIndex], type);
    }

    HRESULT currentType(DWORD index, IMFMediaType** type) {
        if (type == nullptr) {
            return E_POINTER;
        }
        *type = nullptr;
        size_t current = 0;
        {
            std::lock_guard lock(mutex_);
            if (HRESULT hr = check(index); FAILED(hr)) {
                return hr;
            }
            current = streams_[index].format;
        }
        if (current >= formats_[index].size()) {
            return MF_E_INVALIDREQUEST;
        }
        return describe(formats_[index][current], type);
    }

    HRESULT setCurrentType(DWORD index, IMFMediaType* type) {
        if (type == nullptr) {
            return E_POINTER;
        }
        {
            std::lock_guard lock(mutex_);
            if (HRESULT hr = check(index); FAILED(hr)) {
                return hr;
            }
        }
        const std::optional<size_t> found = findFormat(index, type);
        if (!found) {
            return MF_E_INVALIDMEDIATYPE;
        }
        if (HRESULT hr = device_->acceptFormat(index, *found); FAILED(hr)) {
            return hr;
        }
        std::lock_guard lock(mutex_);
        if (stopped_) {
            return MF_E_SHUTDOWN;
        }
        Stream& stream = streams_[index];
        if (stream.format != *found) {
            stream.format = *found;
            stream.feed.reset();
            ++stream.generation;
        }
        wake_.notify_all();
        return S_OK;
    }

    HRESULT read(DWORD index) {
        std::lock_guard lock(mutex_);
        if (HRESULT hr = check(index); FAILED(hr)) {
            return hr;
        }
        Stream& stream = streams_[index];
        if (!stream.selected) {
            return MF_E_INVALIDREQUEST;
        }
        ++stream.pendingReads;
        ensureWorker(index);
        wake_.notify_all();
        return S_OK;
    }

    HRESULT flush(DWORD index) {
        {
            std::lock_guard lock(mutex_);
            if (index != MF_SOURCE_READER_ALL_STREAMS) {
                if (HRESULT hr = check(index); FAILED(hr)) {
                    return hr;
                }
            } else if (stopped_) {
                return MF_E_SHUTDOWN;
            } else if (allFlushAcks_ > 0) {
                return MF_E_INVALIDREQUEST;
            }
        }
        if (HRESULT hr = device_->flush(index); FAILED(hr)) {
            return hr;
        }
        std::lock_guard lock(mutex_);
        if (stopped_) {
            return MF_E_SHUTDOWN;
        }
        if (index == MF_SOURCE_READER_ALL_STREAMS) {
            allFlushAcks_ = static_cast<unsigned>(streams_.size());
            for (DWORD i = 0; i < streams_.size(); ++i) {
                streams_[i].pendingReads = 0;
                streams_[i].allFlushAck = true;
                ensureWorker(i);
            }
        } else {
            streams_[index].pendingReads = 0;
            ++streams_[index].flushes;
            ensureWorker(index);
        }
        wake_.notify_all();
        return S_OK;
    }

private:
    struct Stream {
        bool selected = false;
        size_t format = 0;
        unsigned pendingReads = 0;
        unsigned flushes = 0;      // OnFlush calls owed for this stream
        bool allFlushAck = false;  // this stream's part of a flush of all streams is owed
        uint64_t generation = 0;   // changes when the feed must be restarted
        std::unique_ptr<VideoStream> feed;
        std::thread worker;
        std::vector<ComPtr<PooledSample>> samples;
    };

    HRESULT check(DWORD index) const {
        if (stopped_) {
            return MF_E_SHUTDOWN;
        }
        return index < streams_.size() ? S_OK : MF_E_INVALIDSTREAMNUMBER;
    }

    void select(Stream& stream, bool selected) {
        stream.selected = selected;
        if (!selected) {
            stream.pendingReads = 0;
            stream.feed.reset();
            ++stream.generation;
        }
    }

    void ensureWorker(DWORD index) {
        Stream& stream = streams_[index];
        if (!stream.worker.joinable()) {
            stream.worker = std::thread([core = shared_from_this(), index]() mutable {
                core->serve(index);
                core.reset();
                workerEnds();
            });
        }
    }

    static HRESULT describe(const VideoFormat& format, IMFMediaType** type) {
        ComPtr<IMFMediaType> described;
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

    std::optional<size_t> findFormat(DWORD index, IMFMediaType* type) const {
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

    bool flushOwed(const Stream& stream) const { return stream.flushes > 0 || stream.allFlushAck; }

    // The worker of one stream: answers its flushes and its reads, one at a time.
    void serve(DWORD index) {
        std::unique_lock lock(mutex_);
        Stream& stream = streams_[index];
        while (!stopped_) {
            if (flushOwed(stream)) {
                answerFlushes(lock, index);
                continue;
            }
            if (stream.pendingReads == 0 || !stream.selected) {
                wake_.wait(lock);
                continue;
            }
            if (!stream.feed) {
                stream.feed = device_->startStream(index, stream.format);
            }
            const uint64_t generation = stream.generation;
            const auto interrupted = [&] {
                return stopped_ || flushOwed(stream) || stream.generation != generation || stream.pendingReads == 0;
            };
            const auto due = stream.feed ? stream.feed->nextFrameDue() : std::nullopt;
            if (!due) {
                wake_.wait(lock, interrupted);
                continue;
            }
            // A frame that is due already is taken without a wait (and without a system call).
            if (*due > std::chrono::steady_clock::now() ? wake_.wait_until(lock, *due, interrupted) : interrupted()) {
                continue;
            }
            --stream.pendingReads;
            CapturedSample captured;
            stream.feed->capture(captured);
            ComPtr<PooledSample> sample;
            if (captured.hasSample && SUCCEEDED(captured.status)) {
                sample = freeSample(stream);
                sample->fill(captured);
            }
            const ComPtr<IMFSourceReaderCallback> callback = callback_;
            lock.unlock();
            callback->OnReadSample(captured.status, index, FAILED(captured.status) ? MF_SOURCE_READERF_ERROR : 0,
                                   captured.time, sample.Get());
            sample.Reset();
            captured = CapturedSample{};
            lock.lock();
        }
    }

    void answerFlushes(std::unique_lock<std::mutex>& lock, DWORD index) {
        Stream& stream = streams_[index];
        const unsigned flushes = std::exchange(stream.flushes, 0);
        const bool allFlushAck = std::exchange(stream.allFlushAck, false);
        const bool lastOfAll = allFlushAck && --allFlushAcks_ == 0;
        const ComPtr<IMFSourceReaderCallback> callback = callback_;
        lock.unlock();
        for (unsigned i = 0; i < flushes; ++i) {
            callback->OnFlush(index);
        }
        if (lastOfAll) {
            callback->OnFlush(MF_SOURCE_READER_ALL_STREAMS);
        }
        lock.lock();
    }

    static ComPtr<PooledSample> freeSample(Stream& stream) {
        for (const ComPtr<PooledSample>& sample : stream.samples) {
            if (sample->isFree()) {
                return sample;
            }
        }
        stream.samples.push_back(makeComObject<PooledSample>());
        return stream.samples.back();
    }

    ComPtr<IMFMediaSource> source_;
    const std::shared_ptr<VideoSourceDevice> device_;
    const ComPtr<IMFSourceReaderCallback> callback_;
    const bool keepSourceRunning_;
    const std::vector<std::vector<VideoFormat>> formats_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    unsigned allFlushAcks_ = 0;
    std::vector<Stream> streams_;
};

class SourceReader : public ComObject<IMFSourceReader> {
public:
    explicit SourceReader(std::shared_ptr<ReaderCore> core) : core_(std::move(core)) {}
    ~SourceReader() override { core_->release(); }

    HRESULT SetStreamSelection(DWORD index, BOOL selected) override { return core_->setSelection(index, selected); }
    HRESULT GetNativeMediaType(DWORD index, DWORD typeIndex, IMFMediaType** type) override {
        return core_->nativeType(index, typeIndex, type);
    }
    HRESULT GetCurrentMediaType(DWORD index, IMFMediaType** type) override { return core_->currentType(index, type); }
    HRESULT SetCurrentMediaType(DWORD index, DWORD*, IMFMediaType* type) override {
        return core_->setCurrentType(index, type);
    }
    HRESULT ReadSample(DWORD index, DWORD, DWORD* actualIndex, DWORD* flags, LONGLONG* timestamp,
                       IMFSample** sample) override {
        if (actualIndex != nullptr || flags != nullptr || timestamp != nullptr || sample != nullptr) {
            return MF_E_INVALIDREQUEST;
        }
        return core_->read(index);
    }
    HRESULT Flush(DWORD index) override { return core_->flush(index); }

private:
    const std::shared_ptr<ReaderCore> core_;
};

}  // namespace

}  // namespace winapi

HRESULT MFCreateSourceReaderFromMediaSource(IMFMediaSource* source, IMFAttributes* attributes,
                                            IMFSourceReader** reader) {
    if (source == nullptr || reader == nullptr) {
        return E_POINTER;
    }
    *reader = nullptr;
    if (!winapi::mediaFoundationStarted()) {
        return MF_E_PLATFORM_NOT_INITIALIZED;
    }
    winapi::ComPtr<winapi::IDeviceSourceInternals> internals;
    if (FAILED(source->QueryInterface(winapi::IDeviceSourceInternals::iid,
                                      reinterpret_cast<void**>(internals.ReleaseAndGetAddressOf())))) {
        return E_INVALIDARG;
    }
    winapi::ComPtr<IMFSourceReaderCallback> callback;
    if (attributes == nullptr ||
        FAILED(attributes->GetUnknown(MF_SOURCE_READER_ASYNC_CALLBACK, IMFSourceReaderCallback::iid,
                                      reinterpret_cast<void**>(callback.ReleaseAndGetAddressOf())))) {
        return E_NOTIMPL;  // synchronous mode is not offered
    }
    UINT32 keepSourceRunning = FALSE;
    if (HRESULT hr = attributes->GetUINT32(MF_SOURCE_READER_DISCONNECT_MEDIASOURCE_ON_SHUTDOWN, &keepSourceRunning);
        FAILED(hr) && hr != MF_E_ATTRIBUTENOTFOUND) {
        return hr;
    }
    auto core = std::make_shared<winapi::ReaderCore>(winapi::ComPtr<IMFMediaSource>(source), internals->device(),
                                                     std::move(callback), keepSourceRunning != FALSE);
    if (!internals->watchShutdown(core)) {
        core->stop();
        return MF_E_SHUTDOWN;
    }
    *reader = winapi::makeComObject<winapi::SourceReader>(std::move(core)).Detach();
    return S_OK;
}
