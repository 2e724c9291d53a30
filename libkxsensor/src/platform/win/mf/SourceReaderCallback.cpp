// The reader callback: samples and flushes passed to its device, if the device still lives.
#include "platform/win/mf/SourceReaderCallback.hpp"

#include "platform/win/mf/WmfUvcDevice.hpp"

namespace libkxsensor::pal {

namespace {

// Passes the reader's samples to the device while it lives, and its flushes to the shared signals.
// Each sample call raises this per-thread depth, which onReaderCallbackThread reads.
thread_local unsigned callbackDepth = 0;

class CallbackScope {
public:
    CallbackScope() { ++callbackDepth; }
    ~CallbackScope() { --callbackDepth; }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;
};

}  // namespace

bool onReaderCallbackThread() { return callbackDepth > 0; }

source_reader_callback::source_reader_callback(const std::shared_ptr<WmfUvcDevice>& owner,
                                               std::shared_ptr<ReaderSignals> signals)
    : owner_(owner), signals_(std::move(signals)) {}

HRESULT source_reader_callback::OnReadSample(HRESULT status, DWORD streamIndex, DWORD, LONGLONG, IMFSample* sample) {
    // Declared before the strong reference, so it is destroyed after it: if that reference is the
    // last one, the device's destructor runs here and still sees the thread as inside a callback.
    const CallbackScope scope;
    if (const std::shared_ptr<WmfUvcDevice> owner = owner_.lock()) {
        owner->onReadSample(status, streamIndex, sample);
    }
    return S_OK;
}

HRESULT source_reader_callback::OnFlush(DWORD streamIndex) {
    signals_->flushed(streamIndex);
    return S_OK;
}

HRESULT source_reader_callback::OnEvent(DWORD, IMFMediaEvent*) { return S_OK; }

}  // namespace libkxsensor::pal
