// The stand-in source reader's COM object and MFCreateSourceReaderFromMediaSource.
#include "platform/winapi/mf/SourceReader.hpp"

#include <memory>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/com/ComObject.hpp"
#include "platform/winapi/mf/DeviceSourceInternals.hpp"
#include "platform/winapi/mf/MfApi.hpp"
#include "platform/winapi/mf/MfErrors.hpp"
#include "platform/winapi/mf/ReaderCore.hpp"

namespace winapi {

namespace {

// The COM object of the reader; the work is its core's.
class SourceReader : public ComObject<IMFSourceReader> {
public:
    explicit SourceReader(std::shared_ptr<ReaderCore> core) : core_(std::move(core)) {}
    // The last Release of the COM object ends here, and the core learns of it through this call,
    // as the core itself may still be shared.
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
        // Results arrive through the callback, so a caller that passes an out-pointer is refused
        // before the core queues anything.
        if (actualIndex != nullptr || flags != nullptr || timestamp != nullptr || sample != nullptr) {
            return MF_E_INVALIDREQUEST;
        }
        return core_->read(index);
    }
    HRESULT Flush(DWORD index) override { return core_->flush(index); }

private:
    // Shared because the factory function also hands the core to the source's shutdown watch.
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
    // The reader needs the device behind the source, so a source that does not expose this
    // internal interface is refused.
    if (FAILED(source->QueryInterface(winapi::IDeviceSourceInternals::iid,
                                      reinterpret_cast<void**>(internals.ReleaseAndGetAddressOf())))) {
        return E_INVALIDARG;
    }
    winapi::ComPtr<IMFSourceReaderCallback> callback;
    // Null attributes and a missing callback end the same way. Past this test `attributes` is
    // known to be non-null, which the next read relies on.
    if (attributes == nullptr ||
        FAILED(attributes->GetUnknown(MF_SOURCE_READER_ASYNC_CALLBACK, IMFSourceReaderCallback::iid,
                                      reinterpret_cast<void**>(callback.ReleaseAndGetAddressOf())))) {
        return E_NOTIMPL;  // synchronous mode is not offered
    }
    UINT32 keepSourceRunning = FALSE;
    // A missing value is no error: it leaves the default FALSE, which lets the source be shut down
    // with the reader. Other failures of the read go back to the caller.
    if (HRESULT hr = attributes->GetUINT32(MF_SOURCE_READER_DISCONNECT_MEDIASOURCE_ON_SHUTDOWN, &keepSourceRunning);
        FAILED(hr) && hr != MF_E_ATTRIBUTENOTFOUND) {
        return hr;
    }
    auto core = std::make_shared<winapi::ReaderCore>(winapi::ComPtr<IMFMediaSource>(source), internals->device(),
                                                     std::move(callback), keepSourceRunning != FALSE);
    // The watch is set before the caller gets a reader, so no reader is handed out without it. On
    // refusal no SourceReader exists whose destructor would release the core, so the core is
    // stopped here.
    if (!internals->watchShutdown(core)) {
        core->stop();
        return MF_E_SHUTDOWN;
    }
    *reader = winapi::makeComObject<winapi::SourceReader>(std::move(core)).Detach();
    return S_OK;
}
